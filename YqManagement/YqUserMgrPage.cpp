/*
 * Builds a table of user accounts with buttons to add, edit and delete them, and sends deletions
 * to the shared client. Rows are filled from one directory read filtered by the rights policy, and
 * column 0 of each row carries the GUID and type that the slots read back later. A click on a row
 * only sets which buttons are enabled; the edit and delete slots look the user up again before
 * acting. Dialogs, refused actions and confirmed deletions end in a reload, which rebuilds the
 * rows and disables both row buttons until the next click.
 */
#include "YqUserMgrPage.h"

#include "CUserAdd.h"
#include "CUserSet.h"
#include "UserDirectory.h"
#include "UserRightsPolicy.h"

#include <DialogService.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <yq/YqTypes.h>

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QtDebug>

namespace {

const char* const kContext = "YqUserMgrPage";

// The button belongs to the parent passed in, so callers never delete it. The object name lets
// style sheets and findChild address the button whatever the translated text is.
QPushButton* headerButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(90, 25);
    return button;
}

} // namespace

YqUserMgrPage::YqUserMgrPage(QWidget* parent) : PageWidget(parent)
{
    // The order matters: buildTable adds to the layout and connects the buttons that buildHeader
    // creates, and getUser fills the table that buildTable creates.
    buildHeader();
    buildTable();
    getUser();
}

YqUserMgrPage::~YqUserMgrPage() = default;

void YqUserMgrPage::buildHeader()
{
    auto* header = new QFrame(this);
    header->setFixedHeight(37);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setFrameShape(QFrame::Box);
    header->setFrameShadow(QFrame::Plain);
    header->setObjectName("pageHeaderFrame");
    auto* title = new QLabel(tr("User List"), header);
    title->setObjectName("pageHeaderText");

    const __tagQdUserInfo me = getCurrentUser();
    m_btnAdd = headerButton(header, "btnAddUser", tr("Add User"));
    m_btnEdit = headerButton(header, "btnEditUser", tr("Edit User"));
    m_btnDelete = headerButton(header, "btnDeleteUser", tr("Delete User"));
    // Adding needs no selected row, so this state is set once here and reload leaves it alone.
    // Edit and delete start disabled because no row has been clicked yet.
    m_btnAdd->setEnabled(me.userType != QD_USER_OPERATOR);
    m_btnEdit->setEnabled(false);
    m_btnDelete->setEnabled(false);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(10);
    row->addWidget(title);
    row->addItem(new QSpacerItem(100, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addWidget(m_btnAdd);
    row->addWidget(m_btnEdit);
    row->addWidget(m_btnDelete);
    row->addStretch();

    // Constructing the layout with the page as parent installs it on the page, which is what
    // layout() returns in buildTable.
    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
}

void YqUserMgrPage::buildTable()
{
    m_tableUsers = new QTableWidget(0, 3, this);
    m_tableUsers->setObjectName("userTable");
    m_tableUsers->setHorizontalHeaderLabels({tr("Index"), tr("User Name"), tr("Type")});
    m_tableUsers->verticalHeader()->hide();
    m_tableUsers->horizontalHeader()->setStretchLastSection(true);
    m_tableUsers->resizeColumnsToContents();
    m_tableUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableUsers->verticalHeader()->setDefaultSectionSize(30);
    m_tableUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableUsers->setColumnWidth(0, 150);
    m_tableUsers->setColumnWidth(1, 150);
    layout()->addWidget(m_tableUsers);

    connect(m_tableUsers, &QTableWidget::itemClicked, this, &YqUserMgrPage::operatorState);
    connect(m_btnAdd, &QPushButton::clicked, this, &YqUserMgrPage::addUser);
    connect(m_btnEdit, &QPushButton::clicked, this, &YqUserMgrPage::editUser);
    connect(m_btnDelete, &QPushButton::clicked, this, &YqUserMgrPage::deleteUser);
}

YQ::_PageData YqUserMgrPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::UserManagementPage;
    data.name = tr("User Management");
    data.independentWindow = false;
    return data;
}

__tagQdUserInfo YqUserMgrPage::getCurrentUser()
{
    return UserDirectory::currentUser();
}

void YqUserMgrPage::getUser()
{
    // One read gives both the list and the logged-in user's record.
    const std::vector<__tagQdUserInfo> users = UserDirectory::allUsers();
    const __tagQdUserInfo me = UserDirectory::currentUserIn(users);
    // Dropping all rows deletes their items, so item pointers taken before this call must not be
    // used after it.
    m_tableUsers->setRowCount(0);
    for (const __tagQdUserInfo& user : users) {
        if (!UserRightsPolicy::maySee(me, user))
            continue;
        // The shown index counts visible rows, not directory entries: if the second of three users
        // is hidden, the third goes into row 1 and shows 2.
        const int row = m_tableUsers->rowCount();
        m_tableUsers->insertRow(row);
        auto* index = new QTableWidgetItem(QString::number(row + 1));
        // The GUID identifies the account for later lookups; the row number cannot, since it
        // changes with the filter and with each reload.
        index->setData(kGuidRole, QString::fromStdString(UserDirectory::guidOf(user)));
        index->setData(kTypeRole, static_cast<int>(user.userType));
        m_tableUsers->setItem(row, 0, index);
        m_tableUsers->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(UserDirectory::nameOf(user))));
        m_tableUsers->setItem(row, 2, new QTableWidgetItem(UserRightsPolicy::typeName(kContext, user.userType)));
    }
}

void YqUserMgrPage::reload()
{
    // Refilling leaves the table without a current item, so the two row buttons are disabled to
    // match.
    getUser();
    m_btnEdit->setEnabled(false);
    m_btnDelete->setEnabled(false);
}

void YqUserMgrPage::operatorState(QTableWidgetItem* item)
{
    const __tagQdUserInfo me = getCurrentUser();
    QTableWidgetItem* first = item != nullptr ? m_tableUsers->item(item->row(), 0) : nullptr;
    // A system account is neither edited nor deleted here.
    if (first != nullptr && first->data(kTypeRole).toInt() == QD_USER_SYSTEM) {
        m_btnEdit->setEnabled(false);
        m_btnDelete->setEnabled(false);
        return;
    }
    m_btnEdit->setEnabled(true);
    // For an operator the delete button is left untouched here; it stays disabled from
    // construction and from each reload.
    if (me.userType == QD_USER_OPERATOR || item == nullptr)
        return;
    QTableWidgetItem* name = m_tableUsers->item(item->row(), 1);
    // The logged-in user's own row is recognised by the name shown in column 1, and delete is
    // disabled there.
    const bool self = name != nullptr && name->text() == QString::fromStdString(UserDirectory::nameOf(me));
    m_btnDelete->setEnabled(!self);
}

void YqUserMgrPage::addUser()
{
    CUserAdd dialog(this);
    DialogService::current().run(dialog);
    reload();
}

// The row supplies only the GUID; the record and the right to act on it are looked up afresh,
// since either may have changed after the table was filled. The user pointer must not be null, as
// it is dereferenced once the record is found. With no current row it returns false without a
// message.
bool YqUserMgrPage::chosenUser(bool forDelete, __tagQdUserInfo* user)
{
    QTableWidgetItem* current = m_tableUsers->currentItem();
    QTableWidgetItem* first = current != nullptr ? m_tableUsers->item(current->row(), 0) : nullptr;
    if (first == nullptr)
        return false;
    const __tagQdUserInfo me = getCurrentUser();
    const std::string guid = first->data(kGuidRole).toString().toStdString();
    const bool found = UserDirectory::userByGuid(guid, user);
    if (found && (forDelete ? UserRightsPolicy::mayDelete(me, *user) : UserRightsPolicy::mayEdit(me, *user)))
        return true;
    DialogService::current().ask(
        this, DialogMessage::withTexts(QMessageBox::Information, tr("Wardex"),
                                       found ? tr("You may not change this user!") : tr("The user does not exist!"),
                                       {tr("OK")}));
    // A refusal suggests that the rows are out of date, so they are read again. This clears the
    // current row, and callers must return on false without touching it.
    reload();
    return false;
}

void YqUserMgrPage::editUser()
{
    __tagQdUserInfo user;
    if (!chosenUser(false, &user))
        return;
    // The current item is still valid here because chosenUser reloads the table only when it
    // returns false.
    const int row = m_tableUsers->currentItem()->row();
    CUserSet dialog(m_tableUsers->item(row, 0)->data(kGuidRole).toString(), this);
    QTableWidgetItem* name = m_tableUsers->item(row, 1);
    dialog.addUserAccessInfo(name != nullptr ? name->text() : QString());
    DialogService::current().run(dialog);
    reload();
}

void YqUserMgrPage::deleteUser()
{
    __tagQdUserInfo user;
    if (!chosenUser(true, &user))
        return;
    const int answer = DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Question, tr("Wardex"),
                                                                                   tr("Delete the selected user?"),
                                                                                   {tr("Yes"), tr("No")}, 0, 1));
    // The answer is compared with the position in the button list: 0 is "Yes", and anything else
    // leaves the user in place.
    if (answer != 0)
        return;
    removeUser(user);
    reload();
}

// Deletes the account first, then its channel rights and view groups, all keyed by the same GUID.
// If the first step fails, the others are skipped, so an account that remains keeps its rights and
// groups.
void YqUserMgrPage::removeUser(const __tagQdUserInfo& user)
{
    CClient* client = CClient::GetInstence();
    const std::string guid = UserDirectory::guidOf(user);
    __tagQdUserInfo key;
    // Only the GUID fields are filled in; zeroing first keeps indeterminate bytes out of the rest
    // of the request.
    qd::zeroFill(key);
    qd::writeText(key.guid, guid);
    qd::writeText(key.rights.userGuid, guid);
    // A missing client counts as a failure through -1, so the calls after the early return can use
    // the pointer without another check.
    const int result = client != nullptr ? client->SetUserInfo(dev_req_delete_user_info, &key, 1) : -1;
    qDebug() << "SetUserInfo 403" << result;
    if (result < 0) {
        DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Information, tr("Wardex"),
                                                                    tr("Remove user failed!"), {tr("OK")}));
        return;
    }
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    qd::writeText(rights.userGuid, guid);
    // The results of this and the view group deletion are only logged; neither stops the method or
    // shows a message.
    qDebug() << "SetChannelRightsParam 503" << client->SetChannelRightsParam(dev_req_delete_user_channel_rights, &rights, 1);
    __tagQdViewGroup viewGroup;
    qd::zeroFill(viewGroup);
    qd::writeText(viewGroup.info.userGuid, guid);
    qDebug() << "DeleteViewGroupData" << client->DeleteViewGroupData(&viewGroup);
}
