// The "User Management" page: the users the logged-in user may see, with
// "Add User", "Edit User" and "Delete User". Every read and write goes
// through the shared-data library; the table is read again after each
// dialog and each deletion. The edit and delete slots check again, against
// the stored record, that the logged-in user may act on the chosen user.
#pragma once

#include "YqManagementGlobal.h"

#include <PageWidget.h>

#include <qd/QdRecords.h>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class YQMANAGEMENT_EXPORT YqUserMgrPage : public PageWidget
{
    Q_OBJECT

public:
    // The user GUID and type of a row, on its column 0.
    static constexpr int kGuidRole = Qt::UserRole + 1;
    static constexpr int kTypeRole = Qt::UserRole + 2;

    explicit YqUserMgrPage(QWidget* parent = nullptr);
    ~YqUserMgrPage() override;

    YQ::_PageData pageData() const override;
    __tagQdUserInfo getCurrentUser();
    void getUser();

public slots:
    void operatorState(QTableWidgetItem* item);
    void addUser();
    void deleteUser();
    void editUser();

private:
    void buildHeader();
    void buildTable();
    void reload();
    // The chosen row's stored user when the logged-in user may act on it;
    // else a message and false.
    bool chosenUser(bool forDelete, __tagQdUserInfo* user);
    void removeUser(const __tagQdUserInfo& user);

    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QTableWidget* m_tableUsers = nullptr;
};
