// Item delegate with taller rows whose editors open without the model's
// current value.
#pragma once

#include "PanelcraftGlobal.h"

#include <QItemDelegate>

class PANELCRAFT_EXPORT MyItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit MyItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
