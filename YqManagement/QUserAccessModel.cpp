/*
 * Presents a vector of row records as check boxes, with m_perCamera choosing between seven flags
 * per row and the single rightChecked. In camera mode cameraFlag maps a column to its flag for
 * data, setData and flags alike. A change passes from setData to storeCheck, which weighs it
 * against the row's grantable bits; flags makes the same test, so that a check which would be
 * refused is also shown disabled. The rows are raw pointers owned by the model, so removing one
 * must also delete it.
 */
#include "QUserAccessModel.h"

namespace {

constexpr int kCameraColumns = 7;

// Only 2, the value of Qt::Checked, counts as on; a bool true converts to 1 and counts as off.
bool checkedValue(const QVariant& value)
{
    return value.toInt() == Qt::Checked;
}

QVariant checkState(bool checked)
{
    return checked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

QUserAccessModel::QUserAccessModel(const QStringList& headers, bool perCamera, QObject* parent)
    : QAbstractTableModel(parent), m_headers(headers), m_perCamera(perCamera)
{
}

QUserAccessModel::~QUserAccessModel()
{
    for (MyModelItemInfo* row : m_rows)
        delete row;
}

int QUserAccessModel::rowCount(const QModelIndex& parent) const
{
    // A table: no cell has rows below it.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QUserAccessModel::columnCount(const QModelIndex&) const
{
    return m_headers.size();
}

// Must give a flag for each column below kCameraColumns, since flags dereferences the result there
// without a null test.
bool* QUserAccessModel::cameraFlag(MyModelItemInfo& row, int column)
{
    switch (column) {
    case 0:
        return &row.cameraAccess;
    case 1:
        return &row.live;
    case 2:
        return &row.ptz;
    case 3:
        return &row.manualRecording;
    case 4:
        return &row.playback;
    case 5:
        return &row.aviExport;
    case 6:
        return &row.subscribeAlarm;
    default:
        return nullptr;
    }
}

// The cast only lets both overloads share one switch; nothing is written, and the flag goes back
// as const.
const bool* QUserAccessModel::cameraFlag(const MyModelItemInfo& row, int column)
{
    return cameraFlag(const_cast<MyModelItemInfo&>(row), column);
}

QVariant QUserAccessModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    MyModelItemInfo& row = *m_rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    if (m_perCamera) {
        // Column 0 carries both the camera's name and a check; the other columns have a check
        // alone.
        if (role == Qt::DisplayRole && column == 0)
            return row.cameraName;
        bool* flag = cameraFlag(row, column);
        if (role == Qt::CheckStateRole && flag != nullptr)
            return checkState(*flag);
        return QVariant();
    }
    if (column != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return row.rightName;
    if (role == Qt::CheckStateRole)
        return checkState(row.rightChecked);
    return QVariant();
}

bool QUserAccessModel::storeCheck(MyModelItemInfo& row, int column, bool* flag, const QVariant& value)
{
    const bool checked = checkedValue(value);
    // Only the step from off to on needs the grant. A check that is on may be set again or
    // cleared, but once cleared without the grant it cannot be switched back on here.
    if (checked && !*flag && (row.grantable & MyModelItemInfo::columnBit(column)) == 0)
        return false;
    *flag = checked;
    return true;
}

bool QUserAccessModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Sent before anything is tested or stored, so a listener that reads the rows at this point
    // still sees the old state.
    emit changeData();
    if (index.row() < 0 || index.row() >= rowCount())
        return false;
    MyModelItemInfo& row = *m_rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    bool* flag = m_perCamera ? cameraFlag(row, column) : (column == 0 ? &row.rightChecked : nullptr);
    // A cell without a check accepts the value and stores nothing.
    if (flag == nullptr)
        return true;
    if (role != Qt::CheckStateRole || !storeCheck(row, column, flag, value))
        return false;
    // Reached only after a successful store, so selectAll carries the new state of the first
    // column in either mode.
    if (column == 0)
        emit selectAll(*flag);
    return true;
}

QVariant QUserAccessModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= m_headers.size())
        return QString();
    return m_headers.at(section);
}

Qt::ItemFlags QUserAccessModel::flags(const QModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0 || index.model() == nullptr)
        return Qt::NoItemFlags;
    const int column = index.column();
    if (m_perCamera) {
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
        // A check the logged-in user may not give shows greyed while off.
        if (index.row() < rowCount() && column < kCameraColumns) {
            MyModelItemInfo& row = *m_rows[static_cast<size_t>(index.row())];
            // A check that is on stays enabled even without the grant, so that it can still be
            // cleared.
            if (!*cameraFlag(row, column) && (row.grantable & MyModelItemInfo::columnBit(column)) == 0)
                return flags;
        }
        return flags | Qt::ItemIsEnabled;
    }
    // The default of -1 matches no column, as negative columns have already returned. Camera mode
    // does not look at this field.
    if (column == m_disabledColumn)
        return Qt::ItemIsUserCheckable;
    if (column >= 2 && column <= 7)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    if (column == 0 && index.row() < rowCount()) {
        const MyModelItemInfo& row = *m_rows[static_cast<size_t>(index.row())];
        // The same test as in camera mode, but here the cell loses all its flags and not just
        // ItemIsEnabled.
        if (!row.rightChecked && (row.grantable & MyModelItemInfo::columnBit(0)) == 0)
            return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled;
}

bool QUserAccessModel::insertRow(int row, MyModelItemInfo* item, const QModelIndex& parent)
{
    // On false the record still belongs to the caller. A row equal to rowCount() appends.
    if (item == nullptr || row < 0 || row > rowCount())
        return false;
    beginInsertRows(parent, row, row);
    m_rows.insert(m_rows.begin() + row, item);
    endInsertRows();
    return true;
}

void QUserAccessModel::appendRows(std::vector<std::unique_ptr<MyModelItemInfo>> items)
{
    if (items.empty())
        return;
    const int first = rowCount();
    // With 3 rows present, 2 new items are announced as rows 3 to 4; an empty list would give a
    // last row before the first, hence the early return.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(items.size()) - 1);
    // Room is made before any release, so push_back need not grow and cannot throw while a record
    // has no owner.
    m_rows.reserve(m_rows.size() + items.size());
    for (std::unique_ptr<MyModelItemInfo>& item : items)
        m_rows.push_back(item.release());
    endInsertRows();
}

bool QUserAccessModel::removeRow(int row, const QModelIndex& parent)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows(parent, row, row);
    // Any pointer to this record kept elsewhere dangles from here on.
    delete m_rows[static_cast<size_t>(row)];
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

bool QUserAccessModel::removeRowAll(const QModelIndex& parent)
{
    // Without rows the range below would be 0 to -1, which beginRemoveRows does not allow.
    if (m_rows.empty())
        return true;
    beginRemoveRows(parent, 0, rowCount() - 1);
    for (MyModelItemInfo* row : m_rows)
        delete row;
    m_rows.clear();
    endRemoveRows();
    return true;
}

// The rows stay; views read them anew, which shows changes made directly in the records.
void QUserAccessModel::ResetModel()
{
    beginResetModel();
    endResetModel();
}

// Only remembered, with no signal to views; -1 disables no column.
void QUserAccessModel::setIsEnabled(int column)
{
    m_disabledColumn = column;
}
