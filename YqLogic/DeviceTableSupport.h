// What the found-device and added-device tables share: headers, flags,
// ticks and counts over their row records.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace device_table {

inline QVariant headerData(const QStringList& headers, int section, Qt::Orientation orientation, int role)
{
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row labels count from 1: section 0 shows as " 1 ", with a blank on either side.
    if (orientation == Qt::Vertical)
        return QStringLiteral(" %1 ").arg(section + 1);
    // The range check comes before the subscript because QStringList does not tolerate an index
    // outside its bounds.
    return section >= 0 && section < headers.size() ? QVariant(headers[section]) : QVariant();
}

inline Qt::ItemFlags flags(const QModelIndex& index)
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the first column offers a check box.
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// Keeps the order of rows. The pointers are borrowed: the vector still owns the records, so the
// result must not be used after a row is removed. With all set, the check marks are ignored.
template <typename Row>
std::vector<Row*> checkedRows(const std::vector<std::unique_ptr<Row>>& rows, bool all)
{
    std::vector<Row*> out;
    for (const auto& row : rows) {
        if (all || row->checked)
            out.push_back(row.get());
    }
    return out;
}

template <typename Row>
int checkedCount(const std::vector<std::unique_ptr<Row>>& rows)
{
    int checked = 0;
    for (const auto& row : rows)
        checked += row->checked ? 1 : 0;
    return checked;
}

} // namespace device_table
