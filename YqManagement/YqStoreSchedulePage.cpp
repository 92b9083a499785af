/*
 * Shows the storage settings of the cameras picked in a tree or search list, lets them be edited
 * or filled from a template, and saves them through the client. A pick sets m_chnName and
 * m_devGuid, from which initInfo rebuilds the table. Edits change only the model's rows and raise
 * the changed flag, which is the visibility of the Save button. SaveSItem writes the changes,
 * CancelSItem drops them, and both then reload. After unInit m_model is null, and loading,
 * ticking, applying and saving do nothing.
 */
#include "YqStoreSchedulePage.h"

#include "COnlineSchedule.h"
#include "CVRDelegate.h"
#include "CVRModel.h"
#include "CVRTemModel.h"
#include "ClientList.h"
#include "FieldText.h"
#include "QEditBox.h"
#include "QPathEditButton.h"
#include "StorageBox.h"
#include "StorageByChannel.h"
#include "StorageRows.h"
#include "StorageWords.h"
#include "VRModelItem.h"

#include <ListItemDelegate.h>
#include <ToolBox.h>
#include <ToolBoxItem.h>
#include <TreeItemDelegate.h>
#include <VideoListModel.h>
#include <VideoModel.h>
#include <YqLogic.h>

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// One width for each of the seven columns that the template table and the camera table share.
// setWidths copies them into an array of seven, so a new column means changing both.
const int kColumnWidths[] = {60, 145, 115, 115, 115, 145, 145};
const int kRowHeight = 30;

QPushButton* pageButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(90, 25);
    return button;
}

// The width a combo box of the header's table needs for the longest word.
int comboWidth(QHeaderView* header, const QStringList& words)
{
    // A throwaway box on the table itself, so that it takes on the table's style; ensurePolished
    // applies that style before the size is asked for. The box ends with the function and leaves
    // the table as it was.
    QComboBox box(header->parentWidget());
    box.addItems(words);
    box.ensurePolished();
    return box.sizeHint().width();
}

// The columns' widths, wider where a word of their editors would be cut
// ("Motion detection" in the record mode's 115 pixels).
void setWidths(QHeaderView* header)
{
    int widths[7];
    std::copy(std::begin(kColumnWidths), std::end(kColumnWidths), widths);
    widths[2] = std::max(widths[2], comboWidth(header, StorageWords::modes()));
    widths[5] = std::max(widths[5], comboWidth(header, StorageWords::streams()));
    for (int column = 0; column < 7; ++column)
        header->resizeSection(column, widths[column]);
}

void setCameraView(QAbstractItemView* view)
{
    view->setDragEnabled(false);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Valid only for indexes of models that store a CTreeNodeInfo pointer as their internal pointer,
// as the cast is unchecked. An invalid index, such as that of a view with nothing current, gives
// null.
CTreeNodeInfo* nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
}

} // namespace

// The order of the build matters: createHeader makes the Save button that changed() reads, and
// createRightPanel makes the model, delegate and template that initInfo fills. The first load
// therefore comes last.
YqStoreSchedulePage::YqStoreSchedulePage(QWidget* parent) : PageWidget(parent)
{
    setObjectName(QStringLiteral("storeSchedulePage"));
    createHeader();
    QWidget* cameras = createCameras();
    QWidget* right = createRightPanel();
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("storageSplitter"));
    splitter->setHandleWidth(2);
    splitter->addWidget(cameras);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(splitter);

    // An empty name together with an empty GUID selects the cameras of every device, so the page
    // opens with the full table.
    m_chnName.clear();
    m_devGuid.clear();
    initInfo();
}

YqStoreSchedulePage::~YqStoreSchedulePage()
{
    delete m_dialog;
}

COnlineSchedule* YqStoreSchedulePage::scheduleDialog() const
{
    return m_dialog;
}

void YqStoreSchedulePage::createHeader()
{
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("pageHeaderFrame"));
    m_header->setFixedHeight(37);
    auto* text = new QLabel(tr("Storage Information"), m_header);
    text->setObjectName(QStringLiteral("pageHeaderText"));
    m_save = pageButton(tr("Save"), "btnSave", m_header);
    m_cancel = pageButton(tr("Cancel"), "btnCancel", m_header);
    // Hidden means there is nothing to save; setChanged shows both buttons on the first edit.
    m_save->hide();
    m_cancel->hide();
    auto* layout = new QHBoxLayout(m_header);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->setSpacing(20);
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(m_save);
    layout->addWidget(m_cancel);
    connect(m_save, &QPushButton::clicked, this, &YqStoreSchedulePage::SaveSItem);
    connect(m_cancel, &QPushButton::clicked, this, &YqStoreSchedulePage::CancelSItem);
}

QWidget* YqStoreSchedulePage::createCameras()
{
    m_toolBox = new ToolBox(this);
    m_toolBox->setObjectName(QStringLiteral("storeToolBox"));
    m_toolBox->setFixedWidth(270);
    auto* cameras = new QWidget(m_toolBox);

    m_tree = new QTreeView(cameras);
    m_tree->setObjectName(QStringLiteral("storeCameraTree"));
    m_tree->setHeaderHidden(true);
    setCameraView(m_tree);
    VideoModel* devices = yqVideoModel();
    m_tree->setModel(devices);
    m_tree->setItemDelegate(new TreeItemDelegate(this));
    m_tree->expandAll();
    // Makes the first top-level node current without a click, so that reload finds a node even
    // before the operator picks one.
    m_tree->setCurrentIndex(devices->index(0, 0));
    // A view forgets which branches were open when its model is reset, so the tree is opened again
    // each time.
    connect(devices, &QAbstractItemModel::modelReset, m_tree, &QTreeView::expandAll);

    m_list = new QListView(cameras);
    m_list->setObjectName(QStringLiteral("storeCameraList"));
    setCameraView(m_list);
    m_listModel = new VideoListModel(this);
    if (CClient* client = CClient::GetInstence())
        m_listModel->reSetDeviceTreeNode(client->GetDeviceTree());
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new ListItemDelegate(this));
    m_list->hide();

    auto* grid = new QGridLayout(cameras);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // List and tree lie in the same grid cell; the search handler shows one and hides the other.
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_tree, 0, 0);
    ToolBoxItem* section = m_toolBox->addItem(tr("Cameras"), cameras, SearchButton);
    connect(section, &ToolBoxItem::searchTextChanged, this, &YqStoreSchedulePage::onCameraListSearchTextChanged);

    // A click with unsaved changes asks first; a failed save keeps the
    // table it could not write, so the new selection waits.
    connect(m_tree, &QAbstractItemView::clicked, this, &YqStoreSchedulePage::SaveSItem);
    // Qt calls the slots of a signal in the order they were connected, so this runs after
    // SaveSItem and sees its outcome. If the flag is still up the save did not go through, and the
    // table stays. If the operator answered No the flag is down, and the new selection loads over
    // the edits.
    connect(m_tree, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!changed())
            onTreeViewClicked(index);
    });
    connect(m_list, &QAbstractItemView::clicked, this, &YqStoreSchedulePage::SaveSItem);
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!changed())
            onListViewClicked(index);
    });
    return m_toolBox;
}

QWidget* YqStoreSchedulePage::createRightPanel()
{
    auto* outer = new QWidget(this);
    auto* inner = new QWidget(outer);

    auto* templateLabel = new QLabel(tr("Template"), inner);
    templateLabel->setObjectName(QStringLiteral("templateLabel"));
    m_templateTable = new QTableWidget(0, 7, inner);
    m_templateTable->setObjectName(QStringLiteral("tbPT"));
    m_templateTable->setHorizontalHeaderLabels({QString(), QString(), tr("Record On"), tr("Schedule"),
                                                tr("Retention Time"), tr("Recording Stream"), tr("Recording Path")});
    m_templateTable->setMaximumHeight(75);
    m_templateTable->verticalHeader()->hide();
    m_templateTable->horizontalHeader()->setStretchLastSection(true);
    m_templateTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    setWidths(m_templateTable->horizontalHeader());
    m_template = std::make_unique<CVRTemModel>(QString(), tr("Template->"), m_templateTable, this);
    // A change reported by the template row rebuilds the schedule names and the camera table as
    // well.
    connect(m_template.get(), &CVRTemModel::upSch, this, &YqStoreSchedulePage::initInfo);

    auto* cameraLabel = new QLabel(tr("Camera Summary"), inner);
    cameraLabel->setObjectName(QStringLiteral("cameraLabel"));
    m_table = new QTableView(inner);
    m_table->setObjectName(QStringLiteral("storeCameraTable"));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_model = new CVRModel({tr("Apply\nTemplate"), tr("Camera Name"), tr("Record On"), tr("Schedule"),
                            tr("Retention Time"), tr("Recording Stream"), tr("Recording path")},
                           this);
    m_delegate = new CVRDelegate(this);
    // This first read passes true as the last argument of GetSchedulesInfo; initInfo and SaveSItem
    // pass false.
    m_delegate->setSchNameList(scheduleNames(true));
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->resizeColumnsToContents();
    // Has to follow setModel, since a header ignores widths for columns it does not have yet, and
    // resizeColumnsToContents, which would overwrite them.
    setWidths(m_table->horizontalHeader());
    // CVRModel has two members named showSchedule, told apart by qOverload. The delegate's signal
    // enters the one that takes a single string, and the one with four arguments leads on to this
    // page, which opens the dialog.
    connect(m_model, qOverload<QString, QString, QString, int>(&CVRModel::showSchedule), this,
            &YqStoreSchedulePage::showSchedule);
    connect(m_delegate, &CVRDelegate::showSchedule, m_model, qOverload<QString>(&CVRModel::showSchedule));
    connect(m_model, &CVRModel::textChanged, this, &YqStoreSchedulePage::dataIsChange);

    QPushButton* all = pageButton(tr("Select All"), "btnSAll", inner);
    QPushButton* none = pageButton(tr("Clear All"), "btnCAll", inner);
    QPushButton* apply = pageButton(tr("Set"), "btnApply", inner);
    connect(all, &QPushButton::clicked, this, &YqStoreSchedulePage::SelectSAllItem);
    connect(none, &QPushButton::clicked, this, &YqStoreSchedulePage::ClearSAllItem);
    connect(apply, &QPushButton::clicked, this, &YqStoreSchedulePage::ApplySItem);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(10);
    buttons->addWidget(new QLabel(tr("Set all template values on selected cameras:"), inner));
    buttons->addWidget(apply);

    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 10);
    innerLayout->addWidget(templateLabel);
    innerLayout->addWidget(m_templateTable);
    innerLayout->addWidget(cameraLabel);
    innerLayout->addWidget(m_table);
    innerLayout->addLayout(buttons);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(10, 5, 10, 5);
    outerLayout->setSpacing(10);
    outerLayout->addWidget(inner);
    return outer;
}

YQ::_PageData YqStoreSchedulePage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::StoreSchedulePage;
    data.name = tr("Store Schedule");
    data.viewNode = nullptr;
    data.carousel = false;
    data.independentWindow = false;
    return data;
}

void YqStoreSchedulePage::unInit(void*)
{
    // Must run while the model still exists, because SaveSItem returns at once when m_model is
    // null. The call does not come from the Save button, so the operator is asked first.
    if (changed())
        SaveSItem();
    delete m_dialog;
    m_template.reset();
    // The view lets go of the model before it is deleted. The null pointer set afterwards is what
    // the page's other methods test.
    m_table->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

// The names the schedule editor offers, with the edit entry always first and the stored profiles
// after it in list order. Without a client or a returned list the edit entry stands alone, so the
// result is never empty.
QStringList YqStoreSchedulePage::scheduleNames(bool reload) const
{
    QStringList names{StorageWords::edit()};
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return names;
    __tagQdSchedulesInfo filter;
    qd::zeroFill(filter);
    const ClientScheduleList profiles(client,
                                      client->GetSchedulesInfo(dev_req_get_record_schedule, &filter, 0, reload));
    for (int i = 0; profiles && i < profiles->count; ++i)
        names.append(StorageWords::shownName(fieldText(profiles->items[i].Name)));
    return names;
}

void YqStoreSchedulePage::initInfo()
{
    // unInit drops the template together with the model, so this one test covers the use of
    // m_template below too. The template's and the dialog's signals arrive here as well as the
    // page's own calls.
    if (m_model == nullptr)
        return;
    m_delegate->setSchNameList(scheduleNames(false));
    m_template->initInfo();
    showInfo(m_chnName, m_devGuid);
}

void YqStoreSchedulePage::setShowName(const QString& chnName, const QString& devGuid)
{
    m_chnName = chnName;
    m_devGuid = devGuid;
    initInfo();
}

// Fills the table for one camera (name and device GUID), one device (GUID only) or every device
// (both empty).
void YqStoreSchedulePage::showInfo(const QString& chnName, const QString& devGuid)
{
    m_chnName = chnName;
    if (m_model == nullptr)
        return;
    // The old rows go before the client is asked, so a failed read leaves an empty table and not
    // the rows of another selection.
    m_model->removeRowAll();
    m_model->ResetModel();
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;
    __tagQdChannelParam key;
    qd::zeroFill(key);
    const ClientChannelList channels(client, client->GetChannelParam(dev_req_get_all_device_info, &key, 0, false));
    if (!channels)
        return;
    // A server's or a device's cameras come from one read of every record
    // (a read a camera costs a round trip each); one camera from its own.
    StorageByChannel all;
    if (chnName.isEmpty())
        all.read(client);
    for (int i = 0; i < channels->count; ++i) {
        const __tagQdChannelParam& channel = channels->items[i];
        const QString device = fieldText(channel.deviceGuid);
        // A camera is matched by its name and its device together, so cameras of the same name on
        // two devices stay apart. With an empty name and the GUID of device A this is false
        // throughout, and the next test lets through just the channels whose device is A.
        const bool one = !chnName.isEmpty() && chnName == fieldText(channel.name) && devGuid == device;
        if (!one && !(chnName.isEmpty() && (devGuid.isEmpty() || devGuid == device)))
            continue;
        if (one) {
            addRows(client, channel);
            break;
        }
        addRows(channel, all.of(channel));
    }
}

// Reads the storage records of a single camera, then hands pointers to them to the other addRows.
// The pointers lead into the list held here, so they are good only until this method returns.
void YqStoreSchedulePage::addRows(CClient* client, const __tagQdChannelParam& channel)
{
    __tagQdStorageInfo filter;
    qd::zeroFill(filter);
    // Copies the raw bytes of the field, whatever they hold, so channel.guid must be at least as
    // large as the filter's field.
    std::memcpy(filter.Channel_Guid, channel.guid, sizeof(filter.Channel_Guid));
    const ClientStorageList records(client,
                                    client->GetStorageInfo(dev_req_get_channel_storage_info, &filter, 1, false));
    std::vector<const __tagQdStorageInfo*> own;
    for (int r = 0; records && r < records->count; ++r)
        own.push_back(&records->items[r]);
    addRows(channel, own);
}

// Adds a table row for each record: a camera with two records gets two rows, and one without
// records gets none.
void YqStoreSchedulePage::addRows(const __tagQdChannelParam& channel, const std::vector<const __tagQdStorageInfo*>& records)
{
    for (const __tagQdStorageInfo* record : records) {
        m_model->insertRow(m_model->rowCount(), StorageRows::loadRow(channel, *record));
        m_model->ResetModel();
    }
}

void YqStoreSchedulePage::onTreeViewClicked(const QModelIndex& index)
{
    selectNode(index);
}

void YqStoreSchedulePage::onListViewClicked(const QModelIndex& index)
{
    selectNode(index);
}

// Turns a tree or list node into the selection that showInfo understands, then rebuilds the table.
// An invalid index or a node of another type leaves both the selection and the table as they were.
void YqStoreSchedulePage::selectNode(const QModelIndex& index)
{
    CTreeNodeInfo* node = nodeOf(index);
    if (node == nullptr)
        return;
    switch (node->GetTreeNodeType()) {
    case TreeNodeType_Server:
        m_chnName.clear();
        m_devGuid.clear();
        break;
    case TreeNodeType_Device:
        // The emptied name is what makes showInfo take all cameras of the device; a name left from
        // an earlier pick would narrow the table to one.
        m_chnName.clear();
        m_devGuid = fieldText(node->GetDeviceParam()->guid);
        break;
    case TreeNodeType_Channel:
        // Channel names are UTF-8 like every text of the records.
        m_chnName = fieldText(node->GetChannelParam()->name);
        m_devGuid = fieldText(node->GetChannelParam()->deviceGuid);
        break;
    default:
        return;
    }
    initInfo();
}

void YqStoreSchedulePage::onCameraListSearchTextChanged(const QString& text)
{
    // Which of the two views is hidden also tells reload whose current item to use, so they have
    // to be switched together.
    if (text.isEmpty()) {
        m_list->hide();
        m_tree->show();
        return;
    }
    m_tree->hide();
    m_list->show();
    m_listModel->setFilter(text);
}

void YqStoreSchedulePage::SelectSAllItem()
{
    if (m_model == nullptr)
        return;
    // Ticking rows is not an edit: it only marks them for ApplySItem, and the changed flag stays
    // as it is.
    for (VRModelItem* row : m_model->m_items)
        row->checked = true;
    m_model->ResetModel();
}

void YqStoreSchedulePage::ClearSAllItem()
{
    if (m_model == nullptr)
        return;
    for (VRModelItem* row : m_model->m_items)
        row->checked = false;
    m_model->ResetModel();
}

// Copies the template's five values into each ticked row. Nothing is stored yet; that waits for
// SaveSItem, so Cancel can still undo it.
void YqStoreSchedulePage::ApplySItem()
{
    if (m_model == nullptr)
        return;
    bool applied = false;
    for (VRModelItem* row : m_model->m_items) {
        if (!row->checked)
            continue;
        row->mode = m_template->m_modeCombo->currentIndex();
        row->schName = m_template->m_schCombo->currentText();
        // The retention is typed text, and toInt gives 0 where it is not a number.
        row->retention = m_template->m_editBox->time().toInt();
        row->stream = m_template->m_streamCombo->currentIndex();
        row->path = m_template->m_pathButton->text();
        applied = true;
    }
    // With no row ticked nothing changed, so the flag is left alone and Save does not appear for
    // nothing.
    if (applied)
        setChanged(true);
    m_model->ResetModel();
}

void YqStoreSchedulePage::SaveSItem()
{
    // Nothing to save, or the tables are gone with unInit.
    if (!changed() || m_model == nullptr)
        return;
    // Only the Save button saves without a question. Clicks in the tree or list have another
    // sender, and a direct call such as the one in unInit does not come from the button either.
    if (sender() != m_save) {
        const int answer = StorageBox::ask(
            this, QMessageBox::Question,
            tr("You have made changes to the configuration. Save the changes to apply them to the system?"),
            {tr("Yes"), tr("No")}, 0);
        // Answer 1 is the second button, No. Lowering the flag gives the edits up, and the rows
        // themselves are replaced by the next load.
        if (answer == 1) {
            setChanged(false);
            return;
        }
    }
    CClient* client = CClient::GetInstence();
    // The flag stays up here, so the edits remain open for another try.
    if (client == nullptr)
        return;
    // Every row is checked before anything is written, so one path that is too long stops the
    // whole save and no part of the table is stored without the rest.
    for (const VRModelItem* row : m_model->m_items) {
        if (!StorageRows::fits(*row)) {
            StorageBox::ask(this, QMessageBox::Warning,
                            tr("The recording path of %1 is too long: at most %2 bytes.")
                                .arg(row->chnName)
                                .arg(QPathEditButton::kMaxPathBytes),
                            {tr("OK")});
            return;
        }
    }
    __tagQdSchedulesInfo profileFilter;
    qd::zeroFill(profileFilter);
    ClientScheduleList profiles(client,
                                client->GetSchedulesInfo(dev_req_get_record_schedule, &profileFilter, 0, false));
    __tagQdStorageInfo storageFilter;
    qd::zeroFill(storageFilter);
    ClientStorageList stored(client, client->GetStorageInfo(dev_req_get_all_storage_info, &storageFilter, 0, false));
    // Compares against freshly read lists and returns records by value, so the result outlives
    // both lists. An empty result skips the write, and the page is simply reloaded.
    std::vector<__tagQdStorageInfo> records = StorageRows::changed(m_model->m_items, stored.get(), profiles.get());
    // Given back before the write, where they always were.
    profiles.reset();
    stored.reset();
    if (!records.empty()) {
        for (const __tagQdStorageInfo& record : records)
            qDebug() << fieldText(record.Channel_Guid) << fieldText(record.DatabasePath);
        const int result = client->SetStorageInfo(dev_req_update_storage_info, records.data(),
                                                  static_cast<int>(records.size()));
        qDebug() << "SetStorageInfo: " << result;
        // A negative result means failure. Returning before setChanged(false) keeps Save visible
        // and makes the click handlers hold back a new selection.
        if (result < 0) {
            // The edits stay shown, so nothing the operator did is lost.
            StorageBox::ask(this, QMessageBox::Warning,
                            tr("The recording settings could not be saved! Your changes are kept."), {tr("OK")});
            return;
        }
    }
    setChanged(false);
    reload();
}

// Undoes edits by lowering the flag and reading the stored settings again; no copy of the old
// values is needed.
void YqStoreSchedulePage::CancelSItem()
{
    setChanged(false);
    reload();
}

void YqStoreSchedulePage::dataIsChange()
{
    setChanged(true);
}

void YqStoreSchedulePage::showSchedule(QString chnName, QString schName, QString chnGuid, int mode)
{
    // One schedule dialog exists at a time, so an earlier one is deleted before the next is made.
    delete m_dialog;
    m_dialog = new COnlineSchedule(false, this);
    connect(m_dialog, &COnlineSchedule::isChange, this, &YqStoreSchedulePage::initInfo);
    m_dialog->setModal(true);
    m_dialog->setInfo(chnName, schName, chnGuid, mode);
    // show returns at once even for a modal dialog, so the reload below runs while it is still
    // open. Changes made in it come back later through isChange.
    m_dialog->show();
    reload();
}

void YqStoreSchedulePage::reload()
{
    QModelIndex index;
    // isHidden looks only at the view's own state, so the right view is found even while the whole
    // page is out of sight in another tab.
    if (!m_list->isHidden())
        index = m_list->currentIndex();
    else if (!m_tree->isHidden())
        index = m_tree->currentIndex();
    if (nodeOf(index) != nullptr) {
        selectNode(index);
        return;
    }
    // Nothing picked: the table again for the selection as it stands.
    initInfo();
}

// Raises or lowers the changed flag. The two buttons carry it themselves, so nothing else may show
// or hide them without also changing what SaveSItem and the click handlers do.
void YqStoreSchedulePage::setChanged(bool changed)
{
    m_save->setVisible(changed);
    m_cancel->setVisible(changed);
}

bool YqStoreSchedulePage::changed() const
{
    // Not the same as isVisible, which would be false whenever the page itself is not on screen
    // and would make unInit pass over unsaved edits.
    return !m_save->isHidden();
}
