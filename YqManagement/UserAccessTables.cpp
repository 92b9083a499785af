/*
 * Builds the two access tables of a user dialog and carries their checks to and from the rights
 * records. Both directions walk kColumnFlags, which ties each camera column to one record flag, so
 * headers, flags and the model's columns must keep the same order. The global rows are likewise
 * addressed by their GlobalRow index. When a check changes, follow() picks the rule by the model
 * that sent the change, so that "All Cameras" and the cameras' first column answer each other.
 */
#include "UserAccessTables.h"

#include "QCheckBoxDelegate.h"
#include "QUserAccessModel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using Flag = uint8_t __tagQdUserChannelRights::*;

// The record flag of each camera column, in column order.
const Flag kColumnFlags[] = {
    &__tagQdUserChannelRights::Access,         &__tagQdUserChannelRights::VideoLive,
    &__tagQdUserChannelRights::Ptz,            &__tagQdUserChannelRights::StartRecording,
    &__tagQdUserChannelRights::VideoBrowse,    &__tagQdUserChannelRights::AviExport,
    &__tagQdUserChannelRights::SubscriptionAlarm,
};
// 7, taken from the array; the loops over the columns run to it, so cameraFlag() must give a flag
// for columns 0 to 6.
constexpr int kCameraColumns = static_cast<int>(sizeof(kColumnFlags) / sizeof(kColumnFlags[0]));

// The macro only marks the texts for extraction and leaves them as they are; cameraHeaders()
// translates them at run time in the context it is given.
const char* const kCameraHeaders[] = {
    QT_TRANSLATE_NOOP("CUserAdd", "Camera"),   QT_TRANSLATE_NOOP("CUserAdd", "Live"),
    QT_TRANSLATE_NOOP("CUserAdd", "PTZ"),      QT_TRANSLATE_NOOP("CUserAdd", "Manual\nRecording"),
    QT_TRANSLATE_NOOP("CUserAdd", "Playback"), QT_TRANSLATE_NOOP("CUserAdd", "AVI\nExport"),
    QT_TRANSLATE_NOOP("CUserAdd", "Subscribe\nAlarm"),
};

const char* const kGlobalRows[] = {
    QT_TRANSLATE_NOOP("CUserAdd", "Live"),
    QT_TRANSLATE_NOOP("CUserAdd", "Playback"),
    QT_TRANSLATE_NOOP("CUserAdd", "Edit Views"),
    QT_TRANSLATE_NOOP("CUserAdd", "All Cameras"),
};

} // namespace

QStringList UserAccessTables::cameraHeaders(const char* context)
{
    QStringList headers;
    for (const char* header : kCameraHeaders)
        headers << QCoreApplication::translate(context, header);
    return headers;
}

QStringList UserAccessTables::rightsHeaders(const char* context)
{
    return {QCoreApplication::translate(context, "User Access")};
}

QString UserAccessTables::globalRowName(const char* context, int row)
{
    if (row < 0 || row >= GlobalRowCount)
        return QString();
    return QCoreApplication::translate(context, kGlobalRows[row]);
}

namespace {

QTableView* makeView(QWidget* dialog, QUserAccessModel* model, QCheckBoxDelegate* delegate, int firstWidth,
                     const QString& objectName)
{
    auto* view = new QTableView(dialog);
    view->setObjectName(objectName);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setFocusPolicy(Qt::NoFocus);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->resizeColumnsToContents();
    // Comes after resizeColumnsToContents(), which would overwrite this width.
    view->setColumnWidth(0, firstWidth);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

UserAccessTables::Tables UserAccessTables::makeTables(QWidget* dialog, const char* context)
{
    Tables tables;
    tables.rights = new QUserAccessModel(rightsHeaders(context), false, dialog);
    tables.rightsDelegate = new QCheckBoxDelegate(-1, 1, -1, dialog);
    tables.rightsView = makeView(dialog, tables.rights, tables.rightsDelegate, 120, "userRightsView");
    tables.cameras = new QUserAccessModel(cameraHeaders(context), true, dialog);
    tables.camerasDelegate = new QCheckBoxDelegate(-1, 7, -1, dialog);
    tables.camerasView = makeView(dialog, tables.cameras, tables.camerasDelegate, 160, "userCamerasView");
    return tables;
}

QLineEdit* UserAccessTables::makeField(QWidget* dialog, const QString& objectName, int echoMode)
{
    auto* field = new QLineEdit(dialog);
    field->setObjectName(objectName);
    field->setMaxLength(21);
    field->setEchoMode(static_cast<QLineEdit::EchoMode>(echoMode));
    return field;
}

void UserAccessTables::layOut(QWidget* dialog, const Form& form)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    QWidget* const cells[2][4] = {{form.typeLabel, form.type, form.nameLabel, form.name},
                                  {form.passwordLabel, form.password, form.repeatLabel, form.repeat}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Even columns hold labels, kept at the left of their cells; the empty alignment lets
            // a field fill its cell.
            const bool label = column % 2 == 0;
            grid->addWidget(cells[row][column], row, column, label ? Qt::AlignLeft : Qt::Alignment());
        }
    }
    auto* tables = new QHBoxLayout;
    tables->setContentsMargins(10, 10, 10, 10);
    tables->setSpacing(10);
    // Stretch 6 to 25 shares the width in 31 parts: 620 pixels would give 120 and 500, if the
    // tables' size limits allow it.
    tables->addWidget(form.rights, 6);
    tables->addWidget(form.cameras, 25);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 20, 10, 20);
    buttons->addStretch();
    buttons->addWidget(form.save);
    // Installs itself on the dialog, which must have no layout yet; the grid and the two rows get
    // their owner when they are added to it.
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addWidget(form.info);
    column->addLayout(grid);
    column->addWidget(form.access);
    column->addLayout(tables);
    column->addLayout(buttons);
}

MyModelItemInfo* UserAccessTables::globalRow(const char* context, int row, bool checked, bool grantable)
{
    auto* item = new MyModelItemInfo;
    item->rightName = globalRowName(context, row);
    item->rightChecked = checked;
    item->grantable = grantable ? MyModelItemInfo::kAllColumns : 0u;
    return item;
}

// Reads back what takeUserRights() writes, so both must pair a row with the same field; a row
// outside the four gives false.
bool UserAccessTables::userRight(const __tagQdUserRights& rights, int row)
{
    switch (row) {
    case LiveRow:
        return rights.ViewLive != 0;
    case PlaybackRow:
        return rights.ViewBrowse != 0;
    case EditViewsRow:
        return rights.ViewSetup != 0;
    case AllCamerasRow:
        return rights.ManagementAccess != 0;
    default:
        return false;
    }
}

bool UserAccessTables::takeUserRights(const QUserAccessModel* rights, __tagQdUserRights& out)
{
    // Checked before the first write, so a short model cannot leave the record half filled.
    if (rights->m_rows.size() < GlobalRowCount)
        return false;
    auto flag = [&](int row) -> uint8_t { return rights->m_rows[static_cast<size_t>(row)]->rightChecked ? 1 : 0; };
    out.ViewLive = flag(LiveRow);
    out.ViewBrowse = flag(PlaybackRow);
    // One check drives three flags: a checked row 2 writes 1 to each of them.
    out.SharedViews = out.PrivateViews = out.ViewSetup = flag(EditViewsRow);
    out.ManagementAccess = flag(AllCamerasRow);
    return true;
}

void UserAccessTables::showRecord(const __tagQdUserChannelRights& record, MyModelItemInfo& row)
{
    // The subscript binds first: it picks the member pointer, which is then applied to the record.
    // A nonzero flag of whatever value shows as checked.
    for (int column = 0; column < kCameraColumns; ++column)
        *QUserAccessModel::cameraFlag(row, column) = record.*kColumnFlags[column] != 0;
}

void UserAccessTables::takeChecks(const MyModelItemInfo& row, __tagQdUserChannelRights& record)
{
    // Writes exactly 1 or 0 to the seven flags; the record's other fields stay.
    for (int column = 0; column < kCameraColumns; ++column)
        record.*kColumnFlags[column] = *QUserAccessModel::cameraFlag(row, column) ? 1 : 0;
}

unsigned UserAccessTables::grantedColumns(const __tagQdUserChannelRights& record)
{
    unsigned columns = 0;
    for (int column = 0; column < kCameraColumns; ++column) {
        // A record with just Access and Ptz set gives the bits of columns 0 and 2.
        if (record.*kColumnFlags[column] != 0)
            columns |= MyModelItemInfo::columnBit(column);
    }
    return columns;
}

void UserAccessTables::follow(const QObject* sender, QUserAccessModel* rights, QUserAccessModel* cameras)
{
    // Compares addresses, not contents; a sender that is neither model changes nothing.
    if (sender == cameras)
        followCameras(rights, cameras);
    else if (sender == rights)
        followAllCameras(rights, cameras);
}

void UserAccessTables::followCameras(QUserAccessModel* rights, QUserAccessModel* cameras)
{
    if (rights->m_rows.size() <= AllCamerasRow)
        return;
    MyModelItemInfo* all = rights->m_rows[AllCamerasRow];
    // The first camera without access decides and ends the loop: on, on, off sets the row true
    // twice, then false.
    for (const MyModelItemInfo* camera : cameras->m_rows) {
        if (!camera->cameraAccess) {
            all->rightChecked = false;
            return;
        }
        all->rightChecked = true;
    }
}

void UserAccessTables::followAllCameras(QUserAccessModel* rights, QUserAccessModel* cameras)
{
    if (rights->m_rows.size() <= AllCamerasRow)
        return;
    const bool all = rights->m_rows[AllCamerasRow]->rightChecked;
    for (MyModelItemInfo* camera : cameras->m_rows) {
        // A camera already checked may stay so without a grant. With "All Cameras" on, a checked
        // camera without the bit stays on and an unchecked one stays off. With it off, both go
        // off, and this rule does not switch the ungranted one on again.
        const bool mayGrant = camera->cameraAccess || (camera->grantable & MyModelItemInfo::columnBit(0)) != 0;
        camera->cameraAccess = all && mayGrant;
    }
}
