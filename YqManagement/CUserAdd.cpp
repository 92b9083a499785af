/*
 * Builds a new user from the dialog's fields and two check tables and stores it in three writes.
 * The constructor reads the logged-in user into m_creator, then builds the widgets and fills the
 * tables from his rights; m_creator also limits what newUser and newRights may put into the
 * records. Saving checks the input and makes one GUID that ties user, channel rights and view
 * group together. The user record is written last, so undo has just the view group and the channel
 * rights to take back.
 */
#include "CUserAdd.h"

#include "CameraTexts.h"
#include "PrivateViewGroup.h"
#include "QUserAccessModel.h"
#include "UserAccessTables.h"
#include "UserDirectory.h"
#include "UserRightsPolicy.h"

#include <DialogService.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtDebug>

#include <cstring>
#include <memory>

namespace {

constexpr int kGuidSize = 48;
const char* const kContext = "CUserAdd";

std::string newGuid()
{
    char guid[kGuidSize] = {};
    CClient::GetGuid(guid, kGuidSize);
    return qd::readText(guid);
}

} // namespace

CUserAdd::CUserAdd(QWidget* parent) : QDialog(parent)
{
    qd::zeroFill(m_creator);
    setWindowTitle(tr("Add User"));
    setMinimumSize(750, 500);
    bool listed = false;
    // Has to come before buildWidgets, which works out the creatable types from m_creator. The
    // flag tells fillTables whether the user list held him.
    m_creator = UserDirectory::currentUser(&listed);
    buildWidgets();
    connect(m_btnSave, &QPushButton::clicked, this, &CUserAdd::saveUserAdd);
    connect(m_modelCameras, &QUserAccessModel::selectAll, this, &CUserAdd::selectAll);
    connect(m_modelRights, &QUserAccessModel::selectAll, this, &CUserAdd::selectAll);
    connect(m_modelRights, &QUserAccessModel::changeData, this, &CUserAdd::dataChanged);
    connect(m_modelCameras, &QUserAccessModel::changeData, this, &CUserAdd::dataChanged);
    // The tables come from the same read of the logged-in user.
    fillTables(listed);
}

CUserAdd::~CUserAdd() = default;

void CUserAdd::buildWidgets()
{
    m_lblInfo = new QLabel(tr("User Information"), this);
    m_lblType = new QLabel(tr("User Type:"), this);
    m_lblType->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_comboType = new QComboBox(this);
    m_comboType->setObjectName("comboUserType");
    // m_types and the combo box are filled in the same order, so the box's current index is also
    // the index into m_types. When the list is empty, saveUserAdd refuses to go on.
    m_types = UserRightsPolicy::creatableTypes(m_creator);
    // Any type other than administrator is shown as Operator.
    for (int type : m_types)
        m_comboType->addItem(type == QD_USER_ADMINISTRATOR ? tr("Administrator") : tr("Operator"));
    m_lblName = new QLabel(tr("User Name:"), this);
    m_lblPassword = new QLabel(tr("Password:"), this);
    m_lblPassword2 = new QLabel(tr("Password(repeat):"), this);
    m_editName = UserAccessTables::makeField(this, "editUserName", QLineEdit::Normal);
    m_editPassword = UserAccessTables::makeField(this, "editUserPassword", QLineEdit::Password);
    m_editPassword2 = UserAccessTables::makeField(this, "editUserPassword2", QLineEdit::Password);
    m_lblAccess = new QLabel(tr("User Access"), this);

    const UserAccessTables::Tables tables = UserAccessTables::makeTables(this, kContext);
    m_modelRights = tables.rights;
    m_delegateRights = tables.rightsDelegate;
    m_viewRights = tables.rightsView;
    m_modelCameras = tables.cameras;
    m_delegateCameras = tables.camerasDelegate;
    m_viewCameras = tables.camerasView;

    m_btnSave = new QPushButton(tr("Save"), this);
    m_btnSave->setObjectName("btn_Save_Add");
    m_btnSave->setMinimumSize(90, 25);
    UserAccessTables::layOut(this, {m_lblInfo, m_lblType, m_comboType, m_lblName, m_editName, m_lblPassword,
                                    m_editPassword, m_lblPassword2, m_editPassword2, m_lblAccess, m_viewRights,
                                    m_viewCameras, m_btnSave});
}

__tagQdUserInfo CUserAdd::getCurrentUser()
{
    return UserDirectory::currentUser();
}

// Reads the logged-in user again and refills both tables, so ticks made so far are lost. The type
// list is not rebuilt: m_types stays as the constructor got it.
void CUserAdd::getCamera()
{
    bool listed = false;
    m_creator = UserDirectory::currentUser(&listed);
    fillTables(listed);
}

void CUserAdd::fillTables(bool listed)
{
    const bool unlimited = UserRightsPolicy::isSuperUser(m_creator);
    m_modelRights->removeRowAll();
    m_modelRights->ResetModel();
    // A new user starts from his creator's own user-level rights.
    for (int row = 0; row < UserAccessTables::GlobalRowCount; ++row) {
        // The value is passed twice: once as the tick and once as whether the right may be given.
        // A right the creator lacks thus starts unticked and cannot be given.
        const bool held = unlimited || UserAccessTables::userRight(m_creator.rights, row);
        m_modelRights->insertRow(m_modelRights->rowCount(), UserAccessTables::globalRow(kContext, row, held, held));
    }
    m_modelRights->ResetModel();
    m_modelCameras->removeRowAll();
    m_modelCameras->ResetModel();

    // Only a creator the user list holds gives cameras.
    if (!listed)
        return;
    bool anyChannel = false;
    const std::vector<CRightsCamera> own = UserDirectory::rightsCameras(UserDirectory::guidOf(m_creator), &anyChannel);
    std::vector<std::unique_ptr<MyModelItemInfo>> rows;
    rows.reserve(own.size());
    for (const CRightsCamera& camera : own) {
        const __tagQdUserChannelRights& record = camera.rights;
        // Cameras without access, or whose channel is no longer listed, get no row and so no
        // record for the new user.
        if (record.Access == 0 || !camera.channelListed)
            continue;
        auto row = std::make_unique<MyModelItemInfo>();
        row->cameraName = CameraTexts::of(camera.deviceName, camera.channelNumber);
        row->channelGuid = QString::fromStdString(qd::readText(record.channelGuid));
        // This is the creator's own record, not one of the new user. newRights passes it on as the
        // limit for the camera.
        row->record = record;
        // For a Super User the ticks and the grantable columns stay as MyModelItemInfo itself sets
        // them.
        if (!unlimited) {
            UserAccessTables::showRecord(record, *row);
            row->grantable = UserAccessTables::grantedColumns(record);
        }
        rows.push_back(std::move(row));
    }
    m_modelCameras->appendRows(std::move(rows));
    m_modelCameras->ResetModel();
}

void CUserAdd::dataChanged()
{
    m_modelRights->ResetModel();
    m_modelCameras->ResetModel();
}

void CUserAdd::selectAll(bool)
{
    // sender() is the table whose signal came in, so this slot has to be reached through a
    // connection; on a direct call it is null.
    UserAccessTables::follow(sender(), m_modelRights, m_modelCameras);
}

void CUserAdd::warn(const QString& text)
{
    DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Warning, tr("Wardex"), text, {tr("OK")}));
}

// Expects a trimmed name and trims the stored ones before comparing. Case counts: "Anna" does not
// clash with "anna".
bool CUserAdd::nameTaken(const QString& name)
{
    for (const __tagQdUserInfo& user : UserDirectory::allUsers()) {
        if (QString::fromStdString(UserDirectory::nameOf(user)).trimmed() == name)
            return true;
    }
    return false;
}

__tagQdUserInfo CUserAdd::newUser(const std::string& guid, const QString& name, const QString& password)
{
    __tagQdUserInfo user;
    qd::zeroFill(user);
    qd::writeText(user.guid, guid);
    qd::writeText(user.userName, name.toUtf8().toStdString());
    qd::writeText(user.password, password.toUtf8().toStdString());
    const int entry = m_comboType->currentIndex();
    // With no entry chosen the index is -1 and the first type is taken. m_types must not be empty
    // here, which saveUserAdd checks beforehand.
    user.userType = m_types[static_cast<size_t>(entry < 0 ? 0 : entry)];
    qd::writeText(user.rights.userGuid, guid);
    __tagQdUserRights asked = user.rights;
    UserAccessTables::takeUserRights(m_modelRights, asked);
    __tagQdUserRights none;
    qd::zeroFill(none);
    // The zeroed record stands for the rights held before, as a new user has none. The result
    // replaces the whole struct, so the user's GUID is written into it once more below.
    user.rights = UserRightsPolicy::capUserRights(m_creator, none, asked);
    qd::writeText(user.rights.userGuid, guid);
    return user;
}

// Makes one record per camera row, each with a GUID of its own, the row's channel and the new
// user's GUID. An empty table gives an empty list.
std::vector<__tagQdUserChannelRights> CUserAdd::newRights(const std::string& userGuid)
{
    std::vector<__tagQdUserChannelRights> records;
    __tagQdUserChannelRights none;
    qd::zeroFill(none);
    for (const MyModelItemInfo* row : m_modelCameras->m_rows) {
        __tagQdUserChannelRights record;
        qd::zeroFill(record);
        qd::writeText(record.guid, newGuid());
        qd::writeText(record.channelGuid, row->channelGuid.toStdString());
        qd::writeText(record.userGuid, userGuid);
        // The rights the table does not show: all of them from a Super
        // User, else those the creator holds on the camera.
        std::memset(&record.Access, 1, sizeof(record) - offsetof(__tagQdUserChannelRights, Access));
        UserAccessTables::takeChecks(*row, record);
        // Comes after takeChecks so that the limit covers both the ticks taken from the row and
        // the rights preset above.
        UserRightsPolicy::capChannelRights(m_creator, &row->record, none, record);
        records.push_back(record);
    }
    return records;
}

// saveUserAdd passes rightsWritten as true also when the rights write itself was refused, so
// records of it that did get in are deleted too. The key carries just the user's GUID. The view
// group is deleted in either case, and the dialog stays open after the warning.
void CUserAdd::undo(__tagQdViewGroup* viewGroup, const std::string& userGuid, bool rightsWritten)
{
    CClient* client = CClient::GetInstence();
    if (rightsWritten) {
        __tagQdUserChannelRights key;
        qd::zeroFill(key);
        qd::writeText(key.userGuid, userGuid);
        qDebug() << "SetChannelRightsParam 503" << client->SetChannelRightsParam(dev_req_delete_user_channel_rights,
                                                                                 &key, 1);
    }
    qDebug() << "DeleteViewGroupData" << client->DeleteViewGroupData(viewGroup);
    warn(tr("Add user failed!"));
}

void CUserAdd::saveUserAdd()
{
    const QString name = m_editName->text().trimmed();
    const QString password = m_editPassword->text().trimmed();
    if (name.isEmpty())
        return warn(tr("Please input user name!"));
    // The texts are trimmed first, so a password of spaces counts as none.
    if (password.isEmpty() || m_editPassword2->text().trimmed().isEmpty())
        return warn(tr("Please input password!"));
    if (password != m_editPassword2->text().trimmed())
        return warn(tr("Password mismatch!"));
    if (m_types.empty())
        return warn(tr("You may not add users!"));
    if (nameTaken(name)) {
        warn(tr("The user already exists!"));
        m_editName->clear();
        m_editPassword->clear();
        m_editPassword2->clear();
        return;
    }
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return warn(tr("Add user failed!"));

    // Name and password are stored as the login sends them: trimmed.
    const std::string guid = newGuid();
    __tagQdUserInfo user = newUser(guid, name, password);
    std::vector<__tagQdUserChannelRights> rights = newRights(guid);
    // Its record goes to the write below and to undo, so this object has to live until the last
    // possible return.
    PrivateViewGroup views(guid, name.toUtf8().toStdString(), tr("Default(2x2)"));

    const int viewResult = client->SetViewGroupData(views.record());
    qDebug() << "SetViewGroupData" << viewResult;
    // A negative result means refusal; 0 and above counts as success, here and for the two writes
    // below.
    if (viewResult < 0)
        return undo(views.record(), guid, false);
    // With no camera rows this call is still made, with a count of 0, and a negative answer still
    // undoes the creation.
    const int rightsResult = client->SetChannelRightsParam(dev_req_add_channel_rights, rights.data(),
                                                           static_cast<int>(rights.size()));
    qDebug() << "SetChannelRightsParam 501" << rightsResult;
    if (rightsResult < 0)
        return undo(views.record(), guid, true);
    const int userResult = client->SetUserInfo(dev_req_add_user_info, &user, 1);
    // Wiped before the result is looked at, so it happens whether this write succeeded or not.
    qd::zeroFill(user.password);
    qDebug() << "SetUserInfo 401" << userResult;
    if (userResult < 0)
        return undo(views.record(), guid, true);
    accept();
}
