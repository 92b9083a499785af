/*
 * Shows the devices of the configuration above those found by a network search, and starts the
 * dialogs that add, edit and delete them. Both tables display models the widget does not own. A
 * click on a box writes the flag straight into the model's row, so label and view are refreshed by
 * hand, while a model reset refreshes the label by signal. Handlers that change the configuration
 * ask mayManage() again, whatever the buttons show. Dialogs run the event loop and the lists can
 * change under them, so rows are copied beforehand or looked up again afterwards.
 */
#include "AddDevicesWidget.h"

#include "AddDevicesDlg.h"
#include "AddedDeviceDelegate.h"
#include "CheckBoxHeaderView.h"
#include "EditDevicesDlg.h"
#include "NetDeviceDelegate.h"

#include <AddedDeviceModel.h>
#include <DeviceConversions.h>
#include <DialogService.h>
#include <NetDeviceModel.h>
#include <NetDeviceSearcher.h>
#include <QdRightHelper.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstring>

namespace {

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setMinimumSize(90, 25);
    return b;
}

QString summary(const QString& title, int devices, int checked, int channels)
{
    // The title is joined on outside arg(), so a percent sign in a translated title is not taken
    // for a place marker. The result reads like "Added Devices    ( Devices:3, Selected:1, Total
    // Channels:12 )". A free function has no tr() of its own, so the widget's is named for the
    // translation context.
    return title + QStringLiteral("    ") +
           AddDevicesWidget::tr("( Devices:%1, Selected:%2, Total Channels:%3 )").arg(devices).arg(checked).arg(channels);
}

void prepareTable(QTableView* table, CheckBoxHeaderView* header)
{
    // The header is installed first, because setSortingEnabled() connects to the header the table
    // has at that moment.
    table->setHorizontalHeader(header);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    table->setSortingEnabled(true);
}

// Call it after setModel(): a header ignores a width for a column it does not have yet. Each pair
// is a column and its width; the last column takes whatever space is left.
void setupList(QTableView* table, const std::vector<std::pair<int, int>>& widths)
{
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    for (const auto& width : widths)
        table->setColumnWidth(width.first, width.second);
}

bool sameText(const char* a, const char* b, size_t width)
{
    // The comparison stops at the first zero byte or at the field's width, so a text that fills
    // its field without a terminator is not read past its end.
    return std::strncmp(a, b, width) == 0;
}

// The form's fields laid over the device's own record: what the form does
// not show, and a text left as it was shown, stay as the record holds them.
void overlayEdits(__tagQdDeviceParam& device, const __tagQdDeviceNetParam& shown, const __tagQdDeviceNetParam& edited)
{
    // Compares with what the form was given and not with the device's record. A name shown as
    // "Gate" and returned as "Gate" is not written back, so anything the conversion for the form
    // left out survives; "Gate 2" replaces it.
    if (!sameText(shown.name, edited.name, sizeof(edited.name)))
        qd::writeText(device.name, qd::readText(edited.name));
    if (!sameText(shown.userName, edited.userName, sizeof(edited.userName)))
        qd::writeText(device.userName, qd::readText(edited.userName));
    if (!sameText(shown.password, edited.password, sizeof(edited.password)))
        qd::writeText(device.password, qd::readText(edited.password));
    // Ports, vendor, type and channel count are taken over without a comparison. The form has a
    // single port, so both port fields of the record receive it.
    device.port = edited.port;
    device.port2 = edited.port;
    device.vendor = edited.vendor;
    device.deviceType = edited.deviceType;
    device.channelCount = edited.channelCount;
}

// Unchecking a row takes the header's box off; checking one leaves it.
template <typename Row>
void toggleRow(const QModelIndex& index, CheckBoxHeaderView* header)
{
    // The cast is unchecked: Row must be the type that the index's own model stores, _DeviceInfo
    // for the added devices and _NetDeviceInfo for the found ones. The index must be valid, which
    // isOnCheckBox() has tested for the callers.
    auto* row = static_cast<Row*>(index.internalPointer());
    const bool was = row->checked;
    row->checked = !was;
    if (was)
        header->setChecked(false);
}

} // namespace

AddDevicesWidget::AddDevicesWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addDevicesWidget"));
    // The buttons and both tables must exist before addedPart() and onlinePart() run, since these
    // only place them in layouts.
    _addBtn = button(tr("Add"), this);
    _editBtn = button(tr("Edit"), this);
    _deleteBtn = button(tr("Delete"), this);
    _addToBtn = button(tr("Add to"), this);
    _refreshBtn = button(tr("Refresh"), this);
    connect(_addBtn, &QPushButton::clicked, this, &AddDevicesWidget::onAddBtnClicked);
    connect(_editBtn, &QPushButton::clicked, this, &AddDevicesWidget::onEditBtnClicked);
    connect(_deleteBtn, &QPushButton::clicked, this, &AddDevicesWidget::onDeleteBtnClicked);
    connect(_addToBtn, &QPushButton::clicked, this, &AddDevicesWidget::onAddToBtnClicked);
    connect(_refreshBtn, &QPushButton::clicked, this, &AddDevicesWidget::onRefreshBtnClicked);

    _devicesTable = new QTableView(this);
    _devicesTable->setObjectName(QStringLiteral("devicesTable"));
    _devicesHeader = new CheckBoxHeaderView(Qt::Horizontal, _devicesTable);
    prepareTable(_devicesTable, _devicesHeader);
    connect(_devicesTable, &QTableView::clicked, this, &AddDevicesWidget::onDeviceTableViewClicked);
    // A double click reaches the edit slot even while the edit button is disabled, which is why
    // the slot tests the right itself. The slot takes no argument and works on the table's current
    // row.
    connect(_devicesTable, &QTableView::doubleClicked, this, &AddDevicesWidget::onEditBtnClicked);
    connect(_devicesHeader, &CheckBoxHeaderView::checkBoxClicked, this,
            &AddDevicesWidget::onDevicesHeaderviewCheckBoxClicked);

    _onlineTable = new QTableView(this);
    _onlineTable->setObjectName(QStringLiteral("onlineDevicesTable"));
    _onlineHeader = new CheckBoxHeaderView(Qt::Horizontal, _onlineTable);
    prepareTable(_onlineTable, _onlineHeader);
    connect(_onlineTable, &QTableView::clicked, this, &AddDevicesWidget::onOnlineDevicesTableViewClicked);
    connect(_onlineHeader, &CheckBoxHeaderView::checkBoxClicked, this,
            &AddDevicesWidget::onOnlineDevicesHeaderviewCheckBoxClicked);

    QWidget* upper = addedPart();
    QWidget* lower = onlinePart();

    // The movie may be null, so it is tested before each start and stop. The widget owns it and
    // deletes it in the destructor.
    _movie = yqSkinMgr()->getMovie(QStringLiteral("Panelcraft"), QStringLiteral("loading.gif"));
    _busyLabel = new QLabel(this);
    _busyLabel->setObjectName(QStringLiteral("busyLabel"));
    _busyLabel->setFixedSize(32, 32);
    _busyLabel->setMovie(_movie);
    _busyLabel->hide();
    connect(yqNetDeviceSearcher(), &NetDeviceSearcher::searchFinished, this,
            &AddDevicesWidget::onNetDeviceSearcherSearchFinished);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(upper, 0, 0);
    grid->addItem(new QSpacerItem(1, 30, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(lower, 2, 0);
    // The label shares the grid cell of the online list and so floats centred over it while a
    // search runs.
    grid->addWidget(_busyLabel, 2, 0, Qt::AlignCenter);
    // Comes last, because it starts the first search, and that needs the busy label, the movie and
    // the search menu's actions.
    _init();
}

// Child widgets are destroyed by the base class after this body has run, so the label still exists
// here and would otherwise hold a deleted movie.
AddDevicesWidget::~AddDevicesWidget()
{
    // The label plays the movie: it lets go of it first.
    _busyLabel->setMovie(nullptr);
    delete _movie;
}

QWidget* AddDevicesWidget::addedPart()
{
    auto* part = new QWidget(this);
    _addedLabel = new QLabel(tr("Added Devices"), part);
    _addedLabel->setObjectName(QStringLiteral("addedDevicesLabel"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(_addBtn);
    buttons->addWidget(_editBtn);
    buttons->addWidget(_deleteBtn);
    buttons->addStretch();
    auto* box = new QVBoxLayout(part);
    box->addWidget(_addedLabel);
    box->addWidget(_devicesTable);
    box->addLayout(buttons);
    return part;
}

QWidget* AddDevicesWidget::refreshCell()
{
    _searchTypeMenuBtn = new QPushButton(this);
    _searchTypeMenuBtn->setObjectName(QStringLiteral("_searchTypeMenuBtn"));
    // Without background and border, the small menu button looks like a part of the refresh button
    // it lies on.
    _searchTypeMenuBtn->setStyleSheet(
        QStringLiteral("QPushButton#_searchTypeMenuBtn{background:transparent;border:none;}QPushButton#_"
                       "searchTypeMenuBtn:hover{background:transparent;border:none;}"));
    _searchTypeMenuBtn->setFixedSize(20, 25);
    _searchTypeMenu = new QMenu(this);
    _searchTypeMenu->setObjectName(QStringLiteral("searchTypeMenu"));
    _onvifAction = _searchTypeMenu->addAction(tr("Search Onvif"));
    _quendraAction = _searchTypeMenu->addAction(tr("Search Quendra"));
    // Both kinds start ticked, so the search made at construction covers both.
    for (QAction* action : {_onvifAction, _quendraAction}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    _searchTypeMenuBtn->setMenu(_searchTypeMenu);
    connect(_searchTypeMenu, &QMenu::triggered, this, &AddDevicesWidget::onSearchTypeMenuTriggered);

    auto* cell = new QWidget(this);
    auto* grid = new QGridLayout(cell);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Both buttons are put into the same cell, the menu button at the right edge. raise() below
    // keeps it on top, so a click on its 20 pixels opens the menu instead of starting a search.
    grid->addWidget(_refreshBtn, 0, 0);
    grid->addWidget(_searchTypeMenuBtn, 0, 0, Qt::AlignRight);
    _searchTypeMenuBtn->raise();
    return cell;
}

QWidget* AddDevicesWidget::onlinePart()
{
    auto* part = new QWidget(this);
    _onlineLabel = new QLabel(tr("Online Devices"), part);
    _onlineLabel->setObjectName(QStringLiteral("onlineDevicesLabel"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(_addToBtn);
    buttons->addWidget(refreshCell());
    buttons->addStretch();
    auto* box = new QVBoxLayout(part);
    box->addWidget(_onlineLabel);
    box->addWidget(_onlineTable);
    box->addLayout(buttons);
    return part;
}

void AddDevicesWidget::_init()
{
    AddedDeviceModel* added = yqAddedDeviceModel();
    // The model is not created here and may still carry checks from earlier use; the list starts
    // with none, like the header's box.
    added->selectAll(false);
    _devicesTable->setModel(added);
    // toggleRow() causes no reset, as it writes to the row directly. The click handlers therefore
    // update the label on their own.
    connect(added, &QAbstractItemModel::modelReset, this, &AddDevicesWidget::updateAddedDeviceLabel);
    _devicesTable->setItemDelegate(new AddedDeviceDelegate(_devicesTable));
    setupList(_devicesTable, {{0, 200}, {1, 200}, {2, 500}});

    NetDeviceModel* found = yqNetDeviceModel();
    found->selectAll(false);
    _onlineTable->setModel(found);
    connect(found, &QAbstractItemModel::modelReset, this, &AddDevicesWidget::updateOnlineDeviceLabel);
    _onlineTable->setItemDelegate(new NetDeviceDelegate(_onlineTable));
    setupList(_onlineTable, {{0, 200}, {1, 200}, {2, 400}, {5, 300}});

    // Changes go to the configuration only for who may manage devices.
    const bool manage = mayManage();
    // The right is read once for the look of the buttons. "Refresh" is not in the list, since a
    // search does not touch the configuration.
    for (QPushButton* b : {_addBtn, _editBtn, _deleteBtn, _addToBtn})
        b->setEnabled(manage);

    updateAddedDeviceLabel();
    updateOnlineDevices();
}

bool AddDevicesWidget::mayManage() const
{
    // The management right, and not an Operator's: the server takes device
    // changes from administrators only.
    if (!QdRightHelper::haveRight(YQ::ManagementAccess))
        return false;
    // With right control switched off, the current user's type is not consulted and this answer
    // stands.
    if (!QdRightHelper::_enableRightControl)
        return true;
    __tagQdUserInfo user;
    qd::zeroFill(user);
    CClient* client = CClient::GetInstence();
    // No client, a failed query (a negative result) and an Operator all lead to false. An Operator
    // who holds the management right is therefore still refused.
    return client != nullptr && client->GetCurrentUserInfo(&user) >= 0 && user.userType != QD_USER_OPERATOR;
}

void AddDevicesWidget::updateAddedDeviceLabel()
{
    int devices = 0;
    int checked = 0;
    int channels = 0;
    yqAddedDeviceModel()->getStatisticData(devices, checked, channels);
    _addedLabel->setText(summary(tr("Added Devices"), devices, checked, channels));
}

void AddDevicesWidget::updateOnlineDeviceLabel()
{
    int devices = 0;
    int checked = 0;
    int channels = 0;
    yqNetDeviceModel()->getStatisticData(devices, checked, channels);
    _onlineLabel->setText(summary(tr("Online Devices"), devices, checked, channels));
}

void AddDevicesWidget::updateOnlineDevices()
{
    NetDeviceSearcher* searcher = yqNetDeviceSearcher();
    // One search at a time: a refresh during a running one shows a tip 40 pixels above the button
    // and leaves the results collected so far alone.
    if (searcher->isSearching()) {
        QToolTip::showText(_refreshBtn->mapToGlobal(QPoint(0, 0)) - QPoint(0, 40), tr("Searching devices..."),
                           _refreshBtn);
        return;
    }
    _busyLabel->show();
    _busyLabel->raise();
    if (_movie != nullptr)
        _movie->start();
    // The old results go before either search starts, so the second search does not wipe what the
    // first has found.
    searcher->clear();
    const bool onvif = _onvifAction->isChecked();
    const bool quendra = _quendraAction->isChecked();
    // No tick at all counts as both. With neither set, the "or not the other" half makes both
    // conditions true; with only Onvif ticked, the first is true and the second false.
    if (onvif || !quendra)
        searcher->searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_ONVIF, 0);
    if (quendra || !onvif)
        searcher->searchDevice(QD_DEVICE_TYPE_IPC, QD_VENDER_QUENDRA, 0);
    // A search the client SDK refused never reports its end.
    if (!searcher->isSearching()) {
        // Does by hand what the finished signal would have led to: the model closes its round and
        // the busy label goes. Otherwise the animation would run on without end.
        yqNetDeviceModel()->onNetDeviceSearcherSearchFinished();
        stopBusyIndicator();
    }
}

bool AddDevicesWidget::isOnCheckBox(QTableView* table, const QModelIndex& index) const
{
    if (!index.isValid() || index.column() != 0)
        return false;
    // The clicked signal names the cell but not the spot, so the cursor's present position
    // decides. It is measured from the table's left edge, and a click further right in column 0
    // merely selects the row.
    return table->mapFromGlobal(QCursor::pos()).x() < kCheckBoxEdge;
}

void AddDevicesWidget::onDeviceTableViewClicked(const QModelIndex& index)
{
    if (!isOnCheckBox(_devicesTable, index))
        return;
    toggleRow<YQ::_DeviceInfo>(index, _devicesHeader);
    updateAddedDeviceLabel();
    // The flag was changed behind the view's back, without a dataChanged signal, so the repaint
    // has to be asked for.
    _devicesTable->viewport()->update();
}

void AddDevicesWidget::onDevicesHeaderviewCheckBoxClicked(bool checked)
{
    yqAddedDeviceModel()->selectAll(checked);
    _devicesTable->viewport()->update();
}

void AddDevicesWidget::onOnlineDevicesTableViewClicked(const QModelIndex& index)
{
    if (!isOnCheckBox(_onlineTable, index))
        return;
    // The same path as for the added devices, but the rows of this model are _NetDeviceInfo.
    toggleRow<YQ::_NetDeviceInfo>(index, _onlineHeader);
    updateOnlineDeviceLabel();
    _onlineTable->viewport()->update();
}

void AddDevicesWidget::onOnlineDevicesHeaderviewCheckBoxClicked(bool checked)
{
    yqNetDeviceModel()->selectAll(checked);
    _onlineTable->viewport()->update();
}

void AddDevicesWidget::onAddBtnClicked()
{
    if (!mayManage())
        return;
    // An empty list opens the dialog without pre-filled rows.
    runAddDialog({});
}

// Serves both "Add" and "Add to". The dialog's result is not looked at, because the dialog itself
// hands its records to the added-device model before it accepts.
void AddDevicesWidget::runAddDialog(const std::vector<__tagQdDeviceNetParam>& devices)
{
    // Its many rows go in a turn of the event loop of their own, not in
    // the one that ends the dialog.
    auto* dialog = new AddDevicesDlg(this);
    dialog->initDevices(devices);
    DialogService::current().run(*dialog);
    // Deleted in a later turn of the event loop. As a child of this widget the dialog also goes
    // with it if the widget ends before that turn.
    dialog->deleteLater();
}

void AddDevicesWidget::onEditBtnClicked()
{
    if (!mayManage())
        return;
    // A persistent index follows its row when rows move and turns invalid when the row or the
    // whole list goes, so it can be tested again after the dialog.
    const QPersistentModelIndex current = _devicesTable->currentIndex();
    if (!current.isValid())
        return;
    CTreeNodeInfo* node = static_cast<YQ::_DeviceInfo*>(current.internalPointer())->node;
    // A row may have no node, and a node no device record; in both cases there is nothing to edit.
    const __tagQdDeviceParam* device = node != nullptr ? node->GetDeviceParam() : nullptr;
    if (device == nullptr)
        return;
    __tagQdDeviceNetParam shown;
    qd::zeroFill(shown);
    // The record is converted to the form's layout and kept unchanged, as the baseline against
    // which overlayEdits() recognises what the operator altered.
    device_to_net_device(&shown, device);

    EditDevicesDlg dialog(this);
    dialog.setWindowTitle(tr("Edit Devices"));
    dialog.setDlgMode(EditDevicesDlg::FullForm);
    dialog.setData(shown);
    if (DialogService::current().run(dialog) != QDialog::Accepted)
        return;
    // The list may have been rebuilt while the dialog was open.
    if (!current.isValid())
        return;
    // Node and record are fetched anew: the pointers taken before the dialog may belong to a list
    // that no longer exists.
    node = static_cast<YQ::_DeviceInfo*>(current.internalPointer())->node;
    device = node != nullptr ? node->GetDeviceParam() : nullptr;
    if (device == nullptr)
        return;
    // The edits go onto a copy of the record as it is now. A refused change thus leaves the node's
    // own record untouched, and fields changed elsewhere in the meantime are kept unless the form
    // overwrites them.
    __tagQdDeviceParam record = *device;
    overlayEdits(record, shown, dialog.data());
    if (!yqAddedDeviceModel()->editDevice(current, &record))
        DialogService::current().ask(
            this,
            DialogMessage::withTexts(QMessageBox::Warning, tr("Edit Devices"),
                                     tr("The device could not be changed: the configuration refused it. It stays as it "
                                        "was."),
                                     {tr("Ok")}));
    _devicesTable->viewport()->update();
}

bool AddDevicesWidget::askToDelete()
{
    // The answer is the pressed button's place in the list, so 0 is "Ok"; any other answer keeps
    // the devices.
    return DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Question, tr("Question"),
                                                                       tr("Are you sure you want to delete?"),
                                                                       {tr("Ok"), tr("Cancel")}, 0, 1)) == 0;
}

void AddDevicesWidget::onDeleteBtnClicked()
{
    if (!mayManage())
        return;
    AddedDeviceModel* model = yqAddedDeviceModel();
    bool deleted = true;
    // Checked rows take precedence over the selected one. With three rows checked and a fourth
    // highlighted, the three are deleted and the fourth stays.
    if (!model->getCheckedDevices(false).empty()) {
        if (!askToDelete())
            return;
        setCursor(Qt::WaitCursor);
        deleted = model->deleteCheckedDevices();
        setCursor(Qt::ArrowCursor);
    } else {
        const QModelIndex current = _devicesTable->currentIndex();
        // The index is tested before the question, so with nothing checked and nothing selected
        // the operator is not asked at all.
        if (!current.isValid() || !askToDelete())
            return;
        setCursor(Qt::WaitCursor);
        deleted = model->deleteDevice(current);
        setCursor(Qt::ArrowCursor);
    }
    // The header's box is cleared after a failed deletion too, since the list may have changed in
    // part.
    _devicesHeader->setChecked(false);
    if (!deleted)
        DialogService::current().ask(
            this, DialogMessage::withTexts(
                      QMessageBox::Warning, tr("Delete"),
                      tr("Not every device could be deleted: the configuration refused it. The list shows "
                         "what it holds."),
                      {tr("Ok")}));
}

void AddDevicesWidget::onAddToBtnClicked()
{
    if (!mayManage())
        return;
    const std::vector<YQ::_NetDeviceInfo*> checked = yqNetDeviceModel()->getCheckedDevices(false);
    if (checked.empty()) {
        DialogService::current().ask(this,
                                     DialogMessage::withTexts(QMessageBox::Information, QString(),
                                                              tr("Please checks some devices to add!"), {tr("Ok")}));
        return;
    }
    // The checked rows belong to the model, and a search that runs while the dialog is open may
    // replace them. The dialog therefore receives copies, and clearing the credentials leaves the
    // list's own rows as they are.
    std::vector<__tagQdDeviceNetParam> copies;
    for (const YQ::_NetDeviceInfo* row : checked) {
        __tagQdDeviceNetParam copy = row->device;
        // The add dialog starts without credentials: its probe tries the
        // default device users.
        std::memset(copy.userName, 0, sizeof(copy.userName));
        std::memset(copy.password, 0, sizeof(copy.password));
        copies.push_back(copy);
    }
    runAddDialog(copies);
}

void AddDevicesWidget::onRefreshBtnClicked()
{
    updateOnlineDevices();
}

// A changed tick starts no search by itself; updateOnlineDevices() reads the ticks the next time
// it runs.
void AddDevicesWidget::onSearchTypeMenuTriggered(QAction*)
{
    _searchTypeMenuBtn->hide();
    _searchTypeMenuBtn->show();
}

// Reached from both ends of a search, the finished signal and a start that was refused. Calling it
// with nothing running does no harm.
void AddDevicesWidget::stopBusyIndicator()
{
    if (_movie != nullptr)
        _movie->stop();
    _busyLabel->hide();
}

void AddDevicesWidget::onNetDeviceSearcherSearchFinished()
{
    stopBusyIndicator();
}
