// Combo box over a tree model whose current item may lie at any depth. The
// owner installs the model and the popup view.
#pragma once

#include "PanelcraftGlobal.h"

#include <QComboBox>
#include <QModelIndex>
#include <QPersistentModelIndex>

class PANELCRAFT_EXPORT TreeViewComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TreeViewComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

public slots:
    void setTreeViewCurrentIndex(QModelIndex index);

signals:
    void treeViewIndexChanged(QModelIndex index);

private:
    QPersistentModelIndex _currentIndex;
};
