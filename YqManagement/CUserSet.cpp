/*
 * Loads one stored user into a dialog and writes back his password, user-level rights and camera
 * rights. The constructor takes both the edited user and the logged-in editor from one read of the
 * user list, but leaves the tables empty until addUserAccessInfo is called. That call fills the
 * tables and m_editorRights, which changedRights later uses as the limit on camera rights. Saving
 * writes the user record first and, if that succeeds, the camera records that differ from the
 * stored ones.
 */
#include "CUserSet.h"

#include "CameraTexts.h"
#include "QCheckBoxDelegate.h"
#include "QUserAccessModel.h"
#include "UserAccessTables.h"
#include "UserDirectory.h"
#include "UserRightsPolicy.h"

#include <DialogService.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtDebug>

#include <cstring>
#include <memory>

namespace {

const char* const kContext = "CUserSet";

} // namespace

CUserSet::CUserSet(const QString& userGuid, QWidget* parent) : QDialog(parent), m_userGuid(userGuid)
{
    setWindowTitle(tr("Edit User"));
    setMinimumSize(750, 500);
    // One read of the user list gives the logged-in user, the edited one
    // and, for addUserAccessInfo, the user of the name.
    m_users = UserDirectory::allUsers();
    m_editor = UserDirectory::currentUserIn(m_users);
    qd::zeroFill(m_user);
    qd::writeText(m_user.guid, userGuid.toStdString());
    __tagQdUserInfo stored;
    // If the list does not hold this GUID, m_user keeps nothing but the GUID written above.
    if (UserDirectory::userByGuidIn(m_users, userGuid.toStdString(), &stored))
        m_user = stored;
    buildWidgets();
    // Nobody changes his own rights, not even a Super User.
    const int lock = userGuid.toStdString() == UserDirectory::guidOf(m_editor) ? 0 : -1;
    m_delegateRights->setIsEnabled(-1, lock);
    m_delegateCameras->setIsEnabled(-1, lock);
    connect(m_modelRights, &QUserAccessModel::changeData, this, &CUserSet::dataChanged);
    connect(m_modelCameras, &QUserAccessModel::changeData, this, &CUserSet::dataChanged);
    connect(m_modelCameras, &QUserAccessModel::selectAll, this, &CUserSet::selectAll);
    connect(m_modelRights, &QUserAccessModel::selectAll, this, &CUserSet::selectAll);
    connect(m_btnSave, &QPushButton::clicked, this, &CUserSet::saveChangeData);
}

CUserSet::~CUserSet()
{
    qd::zeroFill(m_user.password);
}

void CUserSet::buildWidgets()
{
    m_lblInfo = new QLabel(tr("User Information"), this);
    m_lblType = new QLabel(tr("User Type:"), this);
    m_lblType->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editType = UserAccessTables::makeField(this, "editUserType", QLineEdit::Normal);
    m_editType->setText(UserRightsPolicy::typeName(kContext, m_user.userType));
    m_editType->setEnabled(false);
    m_lblName = new QLabel(tr("User Name:"), this);
    m_editName = UserAccessTables::makeField(this, "editUserName", QLineEdit::Normal);
    m_editName->setText(QString::fromStdString(UserDirectory::nameOf(m_user)));
    m_editName->setEnabled(false);
    // Stored passwords are never shown: both fields start empty.
    m_lblPassword = new QLabel(tr("Password:"), this);
    m_editPassword = UserAccessTables::makeField(this, "editUserPassword", QLineEdit::Password);
    m_lblPassword2 = new QLabel(tr("Password(repeat):"), this);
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
    m_btnSave->setObjectName("btn_Save_Set");
    m_btnSave->setMinimumSize(90, 25);
    UserAccessTables::layOut(this, {m_lblInfo, m_lblType, m_editType, m_lblName, m_editName, m_lblPassword,
                                    m_editPassword, m_lblPassword2, m_editPassword2, m_lblAccess, m_viewRights,
                                    m_viewCameras, m_btnSave});
}

__tagQdUserInfo CUserSet::getCurrentUser()
{
    return UserDirectory::currentUser();
}

// Fills both tables for the user of this name, looked up in the list the constructor read. The
// match is exact, without trimming, and the first one counts; an unknown name leaves the tables as
// they are. Save works on m_user, so the name has to belong to the user whose GUID the constructor
// got.
void CUserSet::addUserAccessInfo(const QString& userName)
{
    const std::string name = userName.toUtf8().toStdString();
    const __tagQdUserInfo* found = nullptr;
    for (const __tagQdUserInfo& user : m_users) {
        if (UserDirectory::nameOf(user) == name) {
            found = &user;
            break;
        }
    }
    if (found == nullptr)
        return;
    const bool unlimited = UserRightsPolicy::isSuperUser(m_editor);
    m_modelRights->removeRowAll();
    m_modelRights->ResetModel();
    for (int row = 0; row < UserAccessTables::GlobalRowCount; ++row) {
        // The tick comes from the edited user and this flag from the editor. A right the user
        // holds but the editor lacks is therefore shown ticked, yet not as one the editor may
        // give.
        const bool grantable = unlimited || UserAccessTables::userRight(m_editor.rights, row);
        m_modelRights->insertRow(m_modelRights->rowCount(),
                                 UserAccessTables::globalRow(kContext, row,
                                                             UserAccessTables::userRight(found->rights, row),
                                                             grantable));
    }
    m_modelRights->ResetModel();
    m_modelCameras->removeRowAll();
    m_modelCameras->ResetModel();
    // Has to follow the clearing above, since fillCameras appends its rows and may return without
    // adding one.
    fillCameras(*found);
}

void CUserSet::fillCameras(const __tagQdUserInfo& user)
{
    const bool unlimited = UserRightsPolicy::isSuperUser(m_editor);
    // A Super User gives anything: his own rights are not needed.
    m_editorRights.clear();
    const std::vector<__tagQdUserChannelRights> own =
        unlimited ? std::vector<__tagQdUserChannelRights>()
                  : UserDirectory::channelRights(UserDirectory::guidOf(m_editor), dev_req_query_channel_rights);
    // When two records name the same channel, emplace keeps the first. The map stays empty for a
    // Super User.
    for (const __tagQdUserChannelRights& mine : own)
        m_editorRights.emplace(qd::readText(mine.channelGuid), mine);
    bool anyChannel = false;
    const std::vector<CRightsCamera> records = UserDirectory::rightsCameras(UserDirectory::guidOf(user), &anyChannel);
    // Without any channel there is no camera to show.
    if (records.empty() || !anyChannel)
        return;
    std::vector<std::unique_ptr<MyModelItemInfo>> rows;
    rows.reserve(records.size());
    for (const CRightsCamera& camera : records) {
        const __tagQdUserChannelRights& record = camera.rights;
        auto row = std::make_unique<MyModelItemInfo>();
        const std::string channel = qd::readText(record.channelGuid);
        // A record whose camera is gone keeps its row, without a text and
        // without a channel: Save leaves it alone.
        if (camera.channelListed) {
            row->cameraName = CameraTexts::of(camera.deviceName, camera.channelNumber);
            row->channelGuid = QString::fromStdString(channel);
        }
        row->record = record;
        UserAccessTables::showRecord(record, *row);
        auto mine = m_editorRights.find(channel);
        // Three cases: a Super User may give all columns, an editor with a record for this channel
        // those his record grants, and an editor without one none (0).
        row->grantable = unlimited ? MyModelItemInfo::kAllColumns
                                   : (mine != m_editorRights.end() ? UserAccessTables::grantedColumns(mine->second) : 0u);
        rows.push_back(std::move(row));
    }
    m_modelCameras->appendRows(std::move(rows));
    m_modelCameras->ResetModel();
}

void CUserSet::selectAll(bool)
{
    // Works from sender(), so it has to be reached through a table's signal.
    UserAccessTables::follow(sender(), m_modelRights, m_modelCameras);
}

void CUserSet::dataChanged()
{
    m_modelRights->ResetModel();
    m_modelCameras->ResetModel();
}

// Reads the stored records again instead of using the copies in the rows, so the ticks are laid
// over the state at the time of saving. Stored records without a matching row are skipped, and
// those that end up different are appended to the list.
bool CUserSet::changedRights(std::vector<__tagQdUserChannelRights>& changed)
{
    const std::vector<__tagQdUserChannelRights> stored =
        UserDirectory::channelRights(qd::readText(m_user.guid), dev_req_get_user_channel_rights);
    // A user without camera records gives the same empty answer as a read that brought nothing, so
    // both return false and no camera record is written.
    if (stored.empty())
        return false;
    // The first row of each record GUID, as a walk of the rows finds it.
    std::unordered_map<std::string, const MyModelItemInfo*> rowOf;
    rowOf.reserve(m_modelCameras->m_rows.size());
    for (const MyModelItemInfo* row : m_modelCameras->m_rows) {
        // Rows whose camera is gone have no channel; left out here, their records find no match
        // below and stay unchanged.
        if (!row->channelGuid.isEmpty())
            rowOf.emplace(qd::readText(row->record.guid), row);
    }
    for (const __tagQdUserChannelRights& had : stored) {
        const auto found = rowOf.find(qd::readText(had.guid));
        if (found == rowOf.end())
            continue;
        // Starting from the stored record keeps its GUIDs and the rights that takeChecks does not
        // set.
        __tagQdUserChannelRights asked = had;
        UserAccessTables::takeChecks(*found->second, asked);
        auto mine = m_editorRights.find(qd::readText(had.channelGuid));
        // The pointer is null both for a Super User and for an editor without a record on this
        // channel, so m_editor goes along to tell them apart. The stored record shows what the
        // user held before.
        UserRightsPolicy::capChannelRights(m_editor, mine != m_editorRights.end() ? &mine->second : nullptr, had,
                                           asked);
        // Compares whole records byte by byte. As asked began as a copy of had, a difference comes
        // from the ticks or from the limit.
        if (std::memcmp(&asked, &had, sizeof(asked)) != 0)
            changed.push_back(asked);
    }
    return true;
}

void CUserSet::saveChangeData()
{
    const QString typed = m_editPassword->text();
    const QString password = typed.trimmed();
    // Spaces alone are refused instead of being taken as no change: "  " is typed but trims to
    // nothing. Two untouched fields pass this test and the next.
    if (!typed.isEmpty() && password.isEmpty()) {
        DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Information, tr("Wardex"),
                                                                    tr("Please input password!"), {tr("OK")}));
        return;
    }
    // Also stops a password entered in the repeat field alone, as "abc" differs from the empty
    // first field.
    if (m_editPassword2->text().trimmed() != password) {
        DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Information, tr("Wardex"),
                                                                    tr("Password mismatch!"), {tr("OK")}));
        return;
    }
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;

    // The changes go into a copy, so after a refused write m_user still holds what was loaded and
    // Save can be tried again.
    __tagQdUserInfo user = m_user;
    qd::writeText(user.userName, m_editName->text().toUtf8().toStdString());
    // Empty leaves the stored password as it is; a new one goes as the login
    // sends it: trimmed.
    qd::writeText(user.password, password.toUtf8().toStdString());
    __tagQdUserRights asked = user.rights;
    // When takeUserRights returns false, the rights copied from m_user stay as they are.
    if (UserAccessTables::takeUserRights(m_modelRights, asked))
        user.rights = UserRightsPolicy::capUserRights(m_editor, m_user.rights, asked);
    // The limited rights may have replaced the whole struct, so the user's GUID is set in it
    // again.
    qd::writeText(user.rights.userGuid, qd::readText(user.guid));
    const int userResult = client->SetUserInfo(dev_req_update_user_info, &user, 1);
    qd::zeroFill(user.password);
    qDebug() << "SetUserInfo 402" << userResult;
    if (userResult < 0) {
        DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Warning, tr("Wardex"),
                                                                    tr("Modify the user fails!"), {tr("Ok")}));
        return;
    }
    // The server side has accepted these rights. If the camera write below fails and Save is
    // pressed again, the next limit has to start from them and not from the rights first loaded.
    m_user.rights = user.rights;
    std::vector<__tagQdUserChannelRights> changed;
    // Without a changed camera record there is nothing to send, and the dialog closes after the
    // user write alone.
    if (changedRights(changed) && !changed.empty()) {
        const int rightsResult =
            client->SetChannelRightsParam(dev_req_update_channel_rights, changed.data(), static_cast<int>(changed.size()));
        qDebug() << "SetChannelRightsParam 502" << rightsResult;
        if (rightsResult < 0) {
            DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Warning, tr("Wardex"),
                                                                        tr("Modify the user fails!"), {tr("Ok")}));
            // The user record is already stored here. Another Save writes it again and compares
            // the camera ticks with freshly read records.
            return;
        }
    }
    accept();
}
