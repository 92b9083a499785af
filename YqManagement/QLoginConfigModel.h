// The default device users as a table: user name and password, the
// password shown masked; rows are edited in place.
#pragma once

#include "LoginUserInfo.h"

#include <YqManagementGlobal.h>

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class YQMANAGEMENT_EXPORT QLoginConfigModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a password is shown as; its length is not shown.
    static const char* const kPasswordMask;

    QLoginConfigModel(QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the user name, the masked password. Edit: the stored texts.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores the text, cut to its field; emits nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool insertRow(int row, __tagLoginUserInfo info, const QModelIndex& parent = QModelIndex());
    bool removeRow(int row, const QModelIndex& parent = QModelIndex());
    void ResetModel();

    const std::vector<__tagLoginUserInfo>& users() const { return _users; }

private:
    bool isRow(int row) const;

    std::vector<__tagLoginUserInfo> _users;
    QStringList _headers;
};
