// The entries of a carousel being composed: the table of the carousel
// setting dialog (name, dwell time, stream). Entries are held by value and
// kept in ascending order index after every change that adds, removes or
// moves one; a list given from outside is taken in the order given. Every
// change resets the model.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>

#include <QAbstractTableModel>

#include <vector>

// The ordering of carousel entries: ascending order index.
YQPLAYVIEW_EXPORT bool sortByIndex(const __tagQdCarouselItem& a, const __tagQdCarouselItem& b);

class YQPLAYVIEW_EXPORT CarouselItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, TimeColumn = 1, StreamColumn = 2 };

    explicit CarouselItemModel(QObject* parent = nullptr);
    ~CarouselItemModel() override;

    // Appends the entry unless its channel is in the list already.
    void add(__tagQdCarouselItem& item);
    // Rows outside the list are ignored.
    void del(int row);
    void clear();
    void up(int row);
    void down(int row);
    bool isExist(__tagQdCarouselItem& item);
    void updateSort();
    void setCarouselItems(const std::vector<__tagQdCarouselItem>& items);
    // Nothing changes unless items is set and count is above 0.
    void setCarouselItems(__tagQdCarouselItem* items, int count);
    std::vector<__tagQdCarouselItem>& carouselItems() { return _items; }
    // The order index an entry added now gets: after every entry there is.
    int nextIndex() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Exchanges the places of rows a and a + 1, each order index staying
    // with its place, so a move works across gaps and equal indexes.
    void swapWithNext(int a);

    std::vector<__tagQdCarouselItem> _items;
};
