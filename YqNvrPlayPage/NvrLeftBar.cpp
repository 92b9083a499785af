/*
 * Builds the side bar of a recorder play page: a camera pane above a search pane in a splitter,
 * and a record list that takes the splitter's place when opened. init() hands in the play view,
 * whose selected window names the channel that updateRecordList() looks up in the record manager.
 * Notifications drive the rest: a channel selection refreshes the list, and an export request
 * turns its checked records into export tasks; both need the list to be open. The bar runs no
 * record search itself, but emits a signal and offers the chosen day and record mode through
 * getters.
 */
#include "NvrLeftBar.h"

#include "NvrRecordList.h"

#include <PlayView.h>
#include <VideoWndInfo.h>

#include <ExportVideoDialog.h>

#include <Calendar.h>

#include <ListItemDelegate.h>
#include <TreeItemDelegate.h>

#include <ExportModel.h>
#include <RecordMgr.h>
#include <SkinMgr.h>
#include <VideoListModel.h>
#include <VideoModel.h>
#include <YqLogic.h>

#include <sharedata/CClient.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cstring>
#include <vector>

namespace {

const char* const kSkinDir = "NvrPlayPage";
const int kGuidWidth = 48;

QPixmap skinPicture(const char* file)
{
    return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(), -1, -1);
}

QFrame* titleFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The three title frames of the bar share this name, so it suits a style rule but not a lookup
    // of one particular frame.
    frame->setObjectName("itemTitleFrame");
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

QLabel* titleText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName("itemTitleText");
    return label;
}

// Cameras are dragged out of both views; nothing is dropped in.
void makeDragSource(QAbstractItemView* view)
{
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameStyle(0);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace

// The splitter and the record list sit in the same grid cell, so only one of them may be shown at
// a time; the list starts hidden. The panes and the splitter are created without a parent and get
// one when they are added to the splitter and the layout.
NvrLeftBar::NvrLeftBar(QWidget* parent) : QWidget(parent), _cameraListModel(std::make_unique<VideoListModel>())
{
    _splitter = new QSplitter(Qt::Vertical);
    _splitter->addWidget(createCameraPane());
    _splitter->addWidget(createSearchPane());

    _recordList = new NvrRecordList(this);
    _recordList->hide();
    connect(_recordList, &NvrRecordList::hideBtnClicked, this, &NvrLeftBar::onRecordListHideBtnClicked);

    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(_splitter, 0, 0);
    layout->addWidget(_recordList, 0, 0);
    setMaximumWidth(275);
}

// Members are destroyed before the QWidget base deletes the child widgets, so without the reset
// the view would still be attached while its model is being destroyed.
NvrLeftBar::~NvrLeftBar()
{
    // The list view lets go of its model before the model goes.
    _cameraList->setModel(nullptr);
}

// The device tree and the flat camera list share one grid cell, and onDeviceSearchTextChanged()
// swaps them. The tree is the one shown at first, matching the empty search text.
QWidget* NvrLeftBar::createCameraPane()
{
    auto* pane = new QWidget;
    QFrame* title = titleFrame(pane);
    auto* titleLayout = new QGridLayout(title);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->addWidget(titleText(tr("Cameras"), title), 0, 0);
    auto* searchDeviceBtn = new QPushButton(title);
    searchDeviceBtn->setProperty("buttonType", "typeIconBtn");
    searchDeviceBtn->setObjectName("searchDeviceBtn");
    searchDeviceBtn->setFixedSize(30, 30);
    searchDeviceBtn->setIconSize(QSize(28, 28));
    connect(searchDeviceBtn, &QPushButton::clicked, this, &NvrLeftBar::onSearchDeviceBtnClicked);
    titleLayout->addWidget(searchDeviceBtn, 0, 1);

    _cameraSearchRow = new QWidget(title);
    _cameraSearchRow->setObjectName("cameraSearchRow");
    auto* rowLayout = new QHBoxLayout(_cameraSearchRow);
    rowLayout->setSpacing(10);
    rowLayout->setContentsMargins(0, 10, 0, 10);
    auto* searchLabel = new QLabel(tr("Search"), _cameraSearchRow);
    searchLabel->setObjectName("searchLabel");
    searchLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* searchEdit = new QLineEdit(_cameraSearchRow);
    searchEdit->setObjectName("searchLineEdit");
    searchEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(searchEdit, &QLineEdit::textChanged, this, &NvrLeftBar::onDeviceSearchTextChanged);
    rowLayout->addWidget(searchLabel);
    rowLayout->addWidget(searchEdit);
    titleLayout->addWidget(_cameraSearchRow, 1, 0, 1, 2);
    // An explicit hide keeps the row closed when the bar itself is shown;
    // onSearchDeviceBtnClicked() opens it.
    _cameraSearchRow->hide();

    auto* views = new QWidget(pane);
    auto* viewsLayout = new QGridLayout(views);
    viewsLayout->setSpacing(0);
    viewsLayout->setContentsMargins(0, 0, 0, 0);
    _deviceTree = new QTreeView(views);
    _deviceTree->setObjectName("nvrDeviceTree");
    _deviceTree->setHeaderHidden(true);
    makeDragSource(_deviceTree);
    _deviceTree->setModel(yqVideoModel());
    // Expands the items the model holds at this moment, so it has to follow setModel().
    _deviceTree->expandAll();
    // A view does not take ownership of its delegate; the bar, as parent, deletes it.
    _deviceTree->setItemDelegate(new TreeItemDelegate(this));
    _cameraList = new QListView(views);
    _cameraList->setObjectName("nvrCameraList");
    makeDragSource(_cameraList);
    _cameraList->setItemDelegate(new ListItemDelegate(this));
    _cameraList->setModel(_cameraListModel.get());
    _cameraList->hide();
    // Without a client instance there is no device tree to load, and the list model stays as it
    // was constructed.
    if (CClient::GetInstence() != nullptr)
        _cameraListModel->reSetDeviceTreeNode(CClient::GetInstence()->GetDeviceTree());
    viewsLayout->addWidget(_deviceTree, 0, 0);
    viewsLayout->addWidget(_cameraList, 0, 0);

    auto* layout = new QVBoxLayout(pane);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(views);
    return pane;
}

// _calendar and _recordType are kept as members because getSearchRecordDateTime() and
// getSearchRecordMode() read them later; the search button itself passes on no criteria.
QWidget* NvrLeftBar::createSearchPane()
{
    auto* pane = new QWidget;
    pane->setMaximumHeight(350);

    QFrame* title = titleFrame(pane);
    title->setFixedHeight(31);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->addWidget(titleText(tr("Search"), title));

    auto* calendarFrame = new QFrame(pane);
    calendarFrame->setObjectName("calendarFrame");
    calendarFrame->setFrameShape(QFrame::Panel);
    calendarFrame->setFrameShadow(QFrame::Plain);
    auto* calendarLayout = new QHBoxLayout(calendarFrame);
    calendarLayout->setSpacing(0);
    calendarLayout->setContentsMargins(0, 5, 0, 0);
    _calendar = new Calendar(false, calendarFrame);
    _calendar->setFixedWidth(270);
    calendarLayout->addWidget(_calendar);

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(10);
    typeRow->setContentsMargins(20, 0, 20, 0);
    _recordType = new QComboBox(pane);
    _recordType->setObjectName("recordType");
    _recordType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _recordType->setEditable(false);
    _recordType->setFocusPolicy(Qt::NoFocus);
    _recordType->setIconSize(QSize(40, 18));
    // The order of these three entries is fixed by getSearchRecordMode(), which maps index 1 to
    // normal and 2 to alarm. An entry inserted before them would shift the modes.
    _recordType->addItem(QIcon(skinPicture("recordtype-all.png")), tr("All Record"));
    _recordType->addItem(QIcon(skinPicture("recordtype-normal.png")), tr("Normal Record"));
    _recordType->addItem(QIcon(skinPicture("recordtype-alarm.png")), tr("Alarm Record"));
    _recordType->setCurrentIndex(0);
    typeRow->addWidget(new QLabel(tr("Record Type:"), pane));
    typeRow->addWidget(_recordType);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    searchRow->setContentsMargins(20, 0, 20, 0);
    _searchBtn = new QPushButton(tr("Search"), pane);
    _searchBtn->setObjectName("searchRecordBtn");
    _searchBtn->setIcon(QIcon(skinPicture("search.png")));
    _searchBtn->setIconSize(QSize(20, 20));
    _searchBtn->setFixedSize(125, 22);
    connect(_searchBtn, &QPushButton::clicked, this, &NvrLeftBar::onRefleshRecordBtnClicked);
    searchRow->addWidget(_searchBtn, 0, Qt::AlignLeft);

    QFrame* listTitle = titleFrame(pane);
    listTitle->setFixedHeight(31);
    auto* listTitleLayout = new QHBoxLayout(listTitle);
    listTitleLayout->setSpacing(0);
    listTitleLayout->setContentsMargins(0, 0, 0, 0);
    listTitleLayout->addWidget(titleText(tr("File List"), listTitle));
    listTitleLayout->addStretch();
    _showBtn = new QPushButton(listTitle);
    _showBtn->setObjectName("showRecordListBtn");
    _showBtn->setProperty("buttonType", "typeIconBtn");
    _showBtn->setToolTip(tr("Show"));
    _showBtn->setIcon(QIcon(skinPicture("show.png")));
    connect(_showBtn, &QPushButton::clicked, this, &NvrLeftBar::onShowRecordListBtnClicked);
    listTitleLayout->addWidget(_showBtn);

    auto* layout = new QVBoxLayout(pane);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(calendarFrame);
    // This stretch and the two below share the spare height, which spreads the type and search
    // rows evenly between the calendar and the file list title.
    layout->addStretch();
    layout->addLayout(typeRow);
    layout->addStretch();
    layout->addLayout(searchRow);
    layout->addStretch();
    layout->addWidget(listTitle);
    return pane;
}

// data must point to a PlayView: the cast from void* checks nothing. The bar only borrows the view
// and does not delete it.
void NvrLeftBar::init(YQ::TabType tab, YQ::StateType state, void* data)
{
    IClientUiElement::setTab(tab);
    IClientUiElement::setState(state);
    _playView = static_cast<PlayView*>(data);
}

void NvrLeftBar::unInit(void*)
{
    // From here on updateRecordList() finds no window and shows an empty list instead of reaching
    // into a view that may be gone.
    _playView = nullptr;
}

// For an export request, createExportTasks() returning true means the request is dealt with; on
// false the user gets a hint to select files first.
void NvrLeftBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    if (notification->type == YQ::NotifySelectedChannel) {
        updateRecordList();
        return;
    }
    if (notification->type != YQ::NotifyExport || createExportTasks())
        return;
    // The notification's data is taken as a QWidget for this type only, so the sender of an export
    // request must put a widget pointer there. The point is in screen coordinates.
    QWhatsThis::showText(QPoint(0, 0), tr("Select the files you want to export in left bar,then you can export."),
                         static_cast<QWidget*>(const_cast<void*>(notification->data)));
}

// Events are ignored; the bar reacts to notifications instead.
void NvrLeftBar::setEvent(const QD_EVENT_INFO*, int, int)
{
}

__enumQdRecordMode NvrLeftBar::getSearchRecordMode() const
{
    switch (_recordType->currentIndex()) {
    case 1:
        return QD_RECORD_MODE_NORMAL;
    case 2:
        return QD_RECORD_MODE_ALARM;
    // Covers index 0 and also -1, which a combo box reports when nothing is selected.
    default:
        return QD_RECORD_MODE_ALL;
    }
}

QDateTime NvrLeftBar::getSearchRecordDateTime() const
{
    // Starts out as an invalid QDateTime and is filled by the calendar through the reference.
    QDateTime day;
    _calendar->GetCurSelDateTime(day);
    return day;
}

// Fills the open list with the records of the channel in the selected window. The record type and
// the calendar day are not applied here: the list gets whatever the manager holds for that guid.
void NvrLeftBar::updateRecordList()
{
    // Open means the file list holds the bar's place, shown on screen or not.
    if (_recordList->isHidden())
        return;
    std::vector<QdRecordElementParam> records;
    const YQ::_VIDEO_WND_INFO* info =
        _playView != nullptr ? _playView->getVideoWndInfo(_playView->getSelectedWndIndex()) : nullptr;
    // Without a view, a window or a channel, records stays empty and is still passed on below,
    // which replaces the rows of the channel shown before.
    if (info != nullptr && info->channelGuid != nullptr) {
        const QString guid =
            QString::fromUtf8(info->channelGuid, static_cast<int>(strnlen(info->channelGuid, kGuidWidth)));
        RecordMgr* manager = yqRecordMgr(_playView);
        manager->lock();
        auto it = manager->recordMap().find(guid);
        // The records are copied so that the lock can be released before the list widget does its
        // work. The iterator must not be used after unlock().
        if (it != manager->recordMap().end())
            records = it->second;
        manager->unlock();
    }
    _recordList->updateRecordList(records);
}

// Exports the checked records of the open list. The result says whether the request was handled:
// false with a closed list or nothing checked, otherwise true on a cancelled dialog or the export
// model's own result.
bool NvrLeftBar::createExportTasks()
{
    if (_recordList->isHidden())
        return false;
    std::vector<QdRecordElementParam> records;
    for (const QdRecordElementParam& record : *_recordList->recordList()) {
        if (record.checked)
            records.push_back(record);
    }
    if (records.empty())
        return false;
    QString exportName;
    QString exportPath;
    // Cancelling counts as handled, since returning false would make setNotify() show the hint
    // about selecting files to someone who has already done so.
    if (!ExportVideoDialog::confirm(this, tr("Export Video"), tr("NVR Video Export"), exportName, exportPath))
        return true;
    return yqExportModel()->createExportTasks(records, exportName, exportPath);
}

// Only passes the click on as the bar's own signal; whoever handles it can fetch the criteria from
// the two getters.
void NvrLeftBar::onRefleshRecordBtnClicked()
{
    emit refleshRecordBtnClicked();
}

void NvrLeftBar::onShowRecordListBtnClicked()
{
    _splitter->hide();
    // The list must be shown before updateRecordList(), which returns at once while the list is
    // hidden. The signal goes out last, so directly connected receivers find the list open and
    // filled.
    _recordList->show();
    updateRecordList();
    emit showRecordListBtnClicked();
}

// While closed, the list is not refreshed on channel changes; the next click on the show button
// fills it anew.
void NvrLeftBar::onRecordListHideBtnClicked()
{
    _splitter->show();
    _recordList->hide();
}

void NvrLeftBar::onSearchDeviceBtnClicked()
{
    // Toggles the row alone: the search text and the view chosen by it stay as they are.
    // isHidden() looks at the row's own state, so the toggle does not depend on whether the bar is
    // on screen.
    _cameraSearchRow->setVisible(_cameraSearchRow->isHidden());
}

void NvrLeftBar::onDeviceSearchTextChanged(const QString& text)
{
    // An empty text brings back the tree without resetting the filter. The old filter stays in the
    // hidden list's model until the next non-empty text replaces it.
    if (text.isEmpty()) {
        _deviceTree->show();
        _cameraList->hide();
        return;
    }
    _deviceTree->hide();
    _cameraList->show();
    _cameraListModel->setFilter(text);
}
