#include "TableView.h"

namespace {

constexpr int kStateColumn = 5;

} // namespace

TableView::TableView(QWidget* parent) : QTableView(parent)
{
    connect(this, &QAbstractItemView::clicked, this, &TableView::onClicked);
}

TableView::~TableView() = default;

void TableView::onClicked(const QModelIndex& index)
{
    if (!index.isValid() || model() == nullptr)
        return;
    const QModelIndex cell = model()->index(index.row(), kStateColumn);
    // The button of this row is open already.
    if (state() == QAbstractItemView::EditingState && currentIndex() == cell)
        return;
    // Moving the current cell closes the button of the row before.
    setCurrentIndex(cell);
    edit(cell);
}
