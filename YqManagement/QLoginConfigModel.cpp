/*
 * Keeps the users in a vector, one per row, with the name in column 0 and the password in column
 * 1. data picks between mask and stored password by role, and setData writes straight into the
 * record. Rows are added and removed by insertRow and removeRow, which tell attached views before
 * and after the vector changes.
 */
#include "QLoginConfigModel.h"

#include <qd/QdBase.h>

const char* const QLoginConfigModel::kPasswordMask = "******";

QLoginConfigModel::QLoginConfigModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), _headers(std::move(headers))
{
}

bool QLoginConfigModel::isRow(int row) const
{
    return row >= 0 && row < static_cast<int>(_users.size());
}

int QLoginConfigModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_users.size());
}

int QLoginConfigModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _headers.size();
}

QVariant QLoginConfigModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !isRow(index.row()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const __tagLoginUserInfo& user = _users[static_cast<size_t>(index.row())];
    if (index.column() == 0)
        return QString::fromStdString(qd::readText(user.userName));
    if (index.column() != 1)
        return QVariant();
    const QString password = QString::fromStdString(qd::readText(user.password));
    if (role == Qt::EditRole)
        return password;
    // An empty password shows as empty, so it can be told from one that is set.
    return password.isEmpty() ? QString() : QString::fromLatin1(kPasswordMask);
}

bool QLoginConfigModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // An index outside the table stores nothing and still answers true, as does a column beyond 1.
    if (!index.isValid() || !isRow(index.row()))
        return true;
    __tagLoginUserInfo& user = _users[static_cast<size_t>(index.row())];
    const QByteArray text = value.toString().toUtf8();
    // Only a view of the bytes in text, which must live until writeText has run.
    const std::string_view bytes(text.constData(), static_cast<size_t>(text.size()));
    if (index.column() == 0)
        qd::writeText(user.userName, bytes);
    else if (index.column() == 1)
        qd::writeText(user.password, bytes);
    return true;
}

Qt::ItemFlags QLoginConfigModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant QLoginConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section >= 0 && section < _headers.size() ? _headers[section] : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool QLoginConfigModel::insertRow(int row, __tagLoginUserInfo info, const QModelIndex& parent)
{
    // A row out of range is clamped, not refused: with 2 users, -1 inserts at 0 and 9 at 2.
    row = std::max(0, std::min(row, rowCount()));
    beginInsertRows(parent, row, row);
    _users.insert(_users.begin() + row, info);
    endInsertRows();
    return true;
}

bool QLoginConfigModel::removeRow(int row, const QModelIndex& parent)
{
    if (!isRow(row))
        return false;
    beginRemoveRows(parent, row, row);
    _users.erase(_users.begin() + row);
    endRemoveRows();
    return true;
}

// Makes attached views read everything anew; the users themselves stay as they are.
void QLoginConfigModel::ResetModel()
{
    beginResetModel();
    endResetModel();
}
