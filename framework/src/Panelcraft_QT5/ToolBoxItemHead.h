// Clickable head of a tool box section: a checkable title, an optional head
// button (search or add) over its right end and a folding search field.
#pragma once

#include "PanelcraftGlobal.h"

#include <QFrame>

class QLineEdit;
class QPushButton;

enum ToolBoxItemHeadButtonRole : int {
    NoButton = 0,
    SearchButton = 1,
    AddButton = 2,
};

class PANELCRAFT_EXPORT ToolBoxItemHead : public QFrame
{
    Q_OBJECT

public:
    ToolBoxItemHead(const QString& title, ToolBoxItemHeadButtonRole role, QWidget* parent = nullptr);

    void setSelected(bool selected);

signals:
    void searchTextChanged(QString text);
    void buttonClicked(int btnRole);
    void clicked();

protected slots:
    void onBtnClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolBoxItemHeadButtonRole _role = NoButton;
    QPushButton* _titleBtn = nullptr;
    QPushButton* _headBtn = nullptr;
    QWidget* _searchPanel = nullptr;
    QLineEdit* _searchEdit = nullptr;
};
