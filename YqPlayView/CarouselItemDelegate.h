// Editors and painting of the carousel table's Time (seconds, 10 to 3600)
// and Bit stream columns; the Name column is painted as usual and never
// edited.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QItemDelegate>

class YQPLAYVIEW_EXPORT CarouselItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kMinSeconds = 10;
    static constexpr int kMaxSeconds = 3600;

    explicit CarouselItemDelegate(QObject* parent = nullptr);
    ~CarouselItemDelegate() override;

    // The texts the two columns show: "10 second"; "Main stream", "Sub
    // stream", "Third stream" for 0, 1, 2 and nothing for other values.
    static QString timeText(int seconds);
    static QString streamText(int type);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

public slots:
    void commitAndCloseEditor();
};
