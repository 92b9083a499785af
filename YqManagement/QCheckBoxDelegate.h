// The check-box delegate of the user dialogs' access tables: the release of
// a mouse button anywhere in a cell of a toggled column switches its check
// through the model's setData; nothing else (a press, a key) changes one.
// A lock that is not negative keeps every check as it stands.
#pragma once

#include "YqManagementGlobal.h"

#include <QStyledItemDelegate>

class YQMANAGEMENT_EXPORT QCheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Toggled columns lie strictly between low and high.
    QCheckBoxDelegate(int low, int high, int lock, QObject* parent);
    ~QCheckBoxDelegate() override;

    void setIsEnabled(int column, int lock);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int m_excludedColumn = -1;
    int m_lock;
    int m_lowColumn;
    int m_highColumn;
};
