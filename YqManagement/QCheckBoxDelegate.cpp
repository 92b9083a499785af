/*
 * Toggles a cell's check state on mouse release in the columns strictly between two bounds, and
 * leaves painting to the base class.
 */
#include "QCheckBoxDelegate.h"

#include <QEvent>

QCheckBoxDelegate::QCheckBoxDelegate(int low, int high, int lock, QObject* parent)
    : QStyledItemDelegate(parent), m_lock(lock), m_lowColumn(low), m_highColumn(high)
{
}

QCheckBoxDelegate::~QCheckBoxDelegate() = default;

void QCheckBoxDelegate::setIsEnabled(int column, int lock)
{
    m_excludedColumn = column;
    m_lock = lock;
}

void QCheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

bool QCheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                    const QModelIndex& index)
{
    const int column = index.column();
    // Both bounds are exclusive: with 1 and 5, columns 2 to 4 respond, less the excluded one.
    if (column == m_excludedColumn || column <= m_lowColumn || column >= m_highColumn)
        return false;
    if (event == nullptr || event->type() != QEvent::MouseButtonRelease || model == nullptr)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toBool();
    // A lock of 0 or more blocks every toggle; only a negative one lets the click through.
    if (m_lock >= 0)
        return false;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
