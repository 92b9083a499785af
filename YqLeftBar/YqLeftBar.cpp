/*
 * Builds the bar's three panes and passes the user's choices on through notify. The two trees show
 * models owned elsewhere, which init binds before it expands them, while the record list shows a
 * model made here for each search. Channels reach the bar through setNotify and are copied;
 * _channelsSearched remembers whether the present set was searched, so that setTab can put the
 * search off until the playback tab is shown. The carousel button depends on the view selection
 * and on the mode, and each change of either recomputes its state.
 */
#include "YqLeftBar.h"

#include "DeviceFilterModel.h"
#include "RecordListDelegate.h"
#include "TreeItemDelegate.h"

#include <ClientParams.h>
#include <QdRecordElementParam.h>
#include <RecordFindModel.h>
#include <RecordPicLoader.h>
#include <VideoModel.h>
#include <ViewGroupModel.h>
#include <YqLogic.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <qd/QdEnums.h>
#include <qd/QdEvents.h>
#include <sharedata/CTreeNodeInfo.h>

namespace {

void setUpTree(QTreeView* tree, const char* name)
{
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setItemDelegate(new TreeItemDelegate(tree));
    // Every row is one delegate row high: the view need not measure each.
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMouseTracking(true);
}

// Meant for the view tree, whose model's indexes carry the nodes themselves. Device tree indexes
// belong to the filter proxy, whose internal pointers are its own, so they must not be passed
// here.
CTreeNodeInfo* nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<CTreeNodeInfo*>(index.internalPointer()) : nullptr;
}

} // namespace

YqLeftBar::YqLeftBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("leftBar"));

    _filterEdit = new QLineEdit(this);
    _filterEdit->setObjectName(QStringLiteral("deviceFilterEdit"));
    _filterEdit->setPlaceholderText(tr("Search channels"));
    _filterEdit->setClearButtonEnabled(true);
    // Clearing the edit from code also arrives here, so init and unInit reset the filter by
    // clearing the text.
    connect(_filterEdit, &QLineEdit::textChanged, this, &YqLeftBar::onFilterTextChanged);

    _deviceTree = new QTreeView(this);
    setUpTree(_deviceTree, "deviceTree");
    // Drags carry what the device model makes of the channel.
    _deviceTree->setDragEnabled(true);
    _deviceTree->setDragDropMode(QAbstractItemView::DragOnly);
    _deviceFilter = new DeviceFilterModel(this);
    _deviceFilter->setObjectName(QStringLiteral("deviceFilterModel"));
    _deviceTree->setModel(_deviceFilter);
    // A rebuilt tree comes back collapsed; the bar shows it open.
    connect(_deviceFilter, &QAbstractItemModel::modelReset, _deviceTree, &QTreeView::expandAll);

    auto* viewTitle = new QLabel(tr("Views"), this);
    viewTitle->setObjectName(QStringLiteral("viewTitle"));
    _carouselBtn = new QToolButton(this);
    _carouselBtn->setObjectName(QStringLiteral("viewCarouselBtn"));
    _carouselBtn->setText(tr("View Carousel"));
    _carouselBtn->setToolTip(tr("Select several views to show them in turn"));
    _carouselBtn->setCheckable(true);
    _carouselBtn->setEnabled(false);
    // The signal is clicked and not toggled, because setMode checks the button from code and that
    // must not send a carousel notification.
    connect(_carouselBtn, &QToolButton::clicked, this, &YqLeftBar::onCarouselClicked);

    _viewTree = new QTreeView(this);
    setUpTree(_viewTree, "viewTree");
    // Several views must be selectable at once for a carousel.
    _viewTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(_viewTree, &QTreeView::doubleClicked, this, &YqLeftBar::onViewDoubleClicked);

    auto* devicePane = new QWidget(this);
    auto* deviceLayout = new QVBoxLayout(devicePane);
    deviceLayout->setContentsMargins(0, 0, 0, 0);
    deviceLayout->setSpacing(2);
    deviceLayout->addWidget(_filterEdit);
    deviceLayout->addWidget(_deviceTree);

    auto* viewPane = new QWidget(this);
    auto* viewLayout = new QVBoxLayout(viewPane);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(2);
    auto* viewHeader = new QHBoxLayout();
    viewHeader->setContentsMargins(4, 0, 0, 0);
    viewHeader->addWidget(viewTitle, 1);
    viewHeader->addWidget(_carouselBtn);
    viewLayout->addLayout(viewHeader);
    viewLayout->addWidget(_viewTree);

    _recordPane = new QWidget(this);
    _recordPane->setObjectName(QStringLiteral("recordPane"));
    auto* recordLayout = new QVBoxLayout(_recordPane);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    recordLayout->setSpacing(2);
    auto* recordTitle = new QLabel(tr("Records"), _recordPane);
    recordTitle->setObjectName(QStringLiteral("recordTitle"));
    recordTitle->setContentsMargins(4, 0, 0, 0);
    _recordList = new QListView(_recordPane);
    _recordList->setObjectName(QStringLiteral("recordList"));
    _recordList->setItemDelegate(new RecordListDelegate(_recordList));
    _recordList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _recordList->setMouseTracking(true);
    _recordList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(_recordList, &QListView::clicked, this, &YqLeftBar::onRecordClicked);
    // Adds the keyboard: Enter on a row chooses it as a click does.
    connect(_recordList, &QListView::activated, this, &YqLeftBar::onRecordClicked);
    recordLayout->addWidget(recordTitle);
    recordLayout->addWidget(_recordList);
    _recordPane->hide();

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("leftBarSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(devicePane);
    splitter->addWidget(viewPane);
    splitter->addWidget(_recordPane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
}

// The record model has no parent, so it must be deleted here; the child widgets follow with the
// QWidget base.
YqLeftBar::~YqLeftBar()
{
    clearRecords();
}

// The models are made by the client logic for the login's trees, and go at
// log-out: they are taken when the bar is brought up, not when it is built.
void YqLeftBar::bindModels()
{
    VideoModel* devices = yqVideoModel();
    if (_deviceFilter->sourceModel() != devices)
        _deviceFilter->setSourceModel(devices);

    ViewGroupModel* views = yqViewGroupModel();
    // Returning here on a repeated init keeps the selection and avoids connecting the same model's
    // reset signal twice.
    if (_viewTree->model() == views)
        return;
    // Must be fetched before setModel, which puts a new selection model in its place.
    QItemSelectionModel* old = _viewTree->selectionModel();
    _viewTree->setModel(views);
    // The view does not delete the selection model it replaces.
    delete old;
    // This connection belongs to the selection model just made, so it has to be made again after
    // each change of model.
    connect(_viewTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &YqLeftBar::updateCarouselButton);
    connect(views, &QAbstractItemModel::modelReset, _viewTree, &QTreeView::expandAll);
}

void YqLeftBar::init(YQ::TabType tab, YQ::StateType state, void*)
{
    _tab = tab;
    _state = state;
    bindModels();
    _filterEdit->clear();
    // Clearing an already empty edit sends no signal, so the tree is expanded here in any case.
    _deviceTree->expandAll();
    _viewTree->expandAll();
    updateCarouselButton();
    // Only shows the pane; a search starts from setTab or setNotify.
    _recordPane->setVisible(tab == YQ::PlayBackTab);
}

void YqLeftBar::unInit(void*)
{
    _deviceTree->clearSelection();
    _viewTree->clearSelection();
    _filterEdit->clear();
    // The login's searches and thumbnails end with it.
    clearRecords();
    _channels.clear();
    _channelsSearched = false;
}

void YqLeftBar::setTab(YQ::TabType tab)
{
    IClientUiElement::setTab(tab);
    const bool playback = tab == YQ::PlayBackTab;
    _recordPane->setVisible(playback);
    // Returning to the tab with the same channels keeps the list already found. Channels given on
    // another tab leave the flag false, so the first switch to playback searches them once.
    if (playback && !_channelsSearched)
        searchRecords();
}

void YqLeftBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr || notification->type != YQ::NotifyCellChannels)
        return;
    // The sender's vector lives only for the call.
    _channels.clear();
    // A notification without data leaves the list empty, which drops the earlier channels.
    if (const auto* cells = static_cast<const std::vector<QD_CHANNEL_PARAM*>*>(notification->data)) {
        for (const QD_CHANNEL_PARAM* channel : *cells) {
            if (channel != nullptr)
                _channels.push_back(*channel);
        }
    }
    // Reset before the tab is checked: off the playback tab the flag stays false and setTab does
    // the search later.
    _channelsSearched = false;
    if (tab() == YQ::PlayBackTab)
        searchRecords();
}

// Drops the current search. The order matters: the loader and the list let go of the model before
// it is deleted, so neither is left with a dangling pointer. Without a model there is nothing to
// do, so repeated calls do no harm.
void YqLeftBar::clearRecords()
{
    if (_records == nullptr)
        return;
    // A thumbnail batch under way goes nowhere once its model changed.
    if (RecordPicLoader* loader = yqRecordPicLoader())
        loader->setModel(nullptr);
    _recordList->setModel(nullptr);
    delete _records;
    _records = nullptr;
}

// The 30 days up to now of every channel of the view, as the time line
// searches them.
void YqLeftBar::searchRecords()
{
    clearRecords();
    // Set when the search starts, not when it ends, so switching tabs meanwhile does not start a
    // second one.
    _channelsSearched = true;
    // Without a parent, the model is owned by this class through _records and freed by
    // clearRecords.
    _records = new RecordFindModel(false, nullptr);
    _records->setObjectName(QStringLiteral("recordListModel"));
    QItemSelectionModel* old = _recordList->selectionModel();
    _recordList->setModel(_records);
    delete old;
    const QDateTime now = QDateTime::currentDateTime();
    QD_SEARCH_RECORD_PARAM request;
    // Fields not set below go out as zero instead of stack leftovers.
    qd::zeroFill(request);
    // Both ends are epoch seconds: a stop of 1700000000 gives a start 30 * 86400 = 2592000
    // earlier, 1697408000. The days are counted in local time, so a clock change in between shifts
    // this by its hour.
    request.startTime = static_cast<uint32_t>(now.addDays(-30).toSecsSinceEpoch());
    request.stopTime = static_cast<uint32_t>(now.toSecsSinceEpoch());
    request.value8 = 2;
    request.value12 = 1;
    request.recordMode = QD_RECORD_MODE_ALL;
    _records->searchRecords(&_channels, &request);
}

// Rows that are no recording have a null internal pointer, the same test the delegate uses, so a
// click on them does nothing.
void YqLeftBar::onRecordClicked(const QModelIndex& index)
{
    const auto* record = index.isValid() ? static_cast<const QdRecordElementParam*>(index.internalPointer()) : nullptr;
    if (record == nullptr)
        return;
    // The receivers read the record during the call; its thumbnail stays
    // the list's.
    QD_RECORD_ELEMENT_PARAM data = record->data;
    data.PictureInfo.PictureData = nullptr;
    notify(YQ::NotifyRecordElement, &data);
}

void YqLeftBar::setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex)
{
    if (event == nullptr || event->type != qd::data_event::OnlineStatus)
        return;
    // Goes to the source model, not the filter; the proxy passes on what the model reports as
    // changed.
    yqVideoModel()->setEvent(event, eventNum, channelIndex);
}

void YqLeftBar::setMode(YQ::ModeType mode)
{
    IClientUiElement::setMode(mode);
    _carouselBtn->setChecked(mode == YQ::CarouselMode);
    // The checked state is part of the enabling rule, so it is worked out again after the change.
    updateCarouselButton();
}

void YqLeftBar::onFilterTextChanged(const QString& text)
{
    // Blanks around the text do not count: "  cam " filters by "cam", and blanks alone show the
    // whole tree.
    _deviceFilter->setFilterText(text.trimmed());
    // Rows the filter brings back come collapsed.
    _deviceTree->expandAll();
}

// Stores the view's GUID before telling the receivers, so that selectLastViewNode can find the
// view again later.
void YqLeftBar::openView(CTreeNodeInfo* view)
{
    const ClientParams params;
    params.setLastViewNodeGuid(ViewGroupModel::viewGuid(view));
    notify(YQ::NotifyOpenView, view);
}

void YqLeftBar::onViewDoubleClicked(const QModelIndex& index)
{
    CTreeNodeInfo* node = nodeOf(index);
    // View tree nodes of other types, such as the parents of views, are not opened.
    if (node == nullptr || node->GetTreeNodeType() != TreeNodeType_View)
        return;
    openView(node);
}

void YqLeftBar::selectLastViewNode()
{
    auto* views = qobject_cast<ViewGroupModel*>(_viewTree->model());
    // Before init has bound a model the cast gives null and the call does nothing.
    if (views == nullptr)
        return;
    const ClientParams params;
    const QModelIndex found = views->findByGUID(params.lastViewNodeGuid(), QModelIndex());
    if (!found.isValid())
        return;
    _viewTree->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
    _viewTree->scrollTo(found);
    // Notifies directly instead of through openView, since the GUID was just read from the
    // settings and need not be stored again.
    notify(YQ::NotifyOpenView, nodeOf(found));
}

// Walks the tree depth first instead of asking for the selected indexes, whose order follows how
// they were selected. With A and B under one parent and C under the next, clicking C, A, B still
// gives A, B, C. A selected node that is not a view adds nothing itself, but the walk goes on
// below it.
void YqLeftBar::collectSelectedViews(const QModelIndex& parent, std::vector<CTreeNodeInfo*>& out) const
{
    const QAbstractItemModel* model = _viewTree->model();
    const QItemSelectionModel* selection = _viewTree->selectionModel();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        CTreeNodeInfo* node = nodeOf(index);
        if (node != nullptr && node->GetTreeNodeType() == TreeNodeType_View) {
            // The pointers stay the model's; the caller must not delete them or keep them past a
            // rebuild of the tree.
            if (selection->isSelected(index))
                out.push_back(node);
            continue;
        }
        collectSelectedViews(index, out);
    }
}

std::vector<CTreeNodeInfo*> YqLeftBar::selectedViews() const
{
    std::vector<CTreeNodeInfo*> views;
    // The tree has no model until init, and the walk uses both without checking.
    if (_viewTree->model() != nullptr && _viewTree->selectionModel() != nullptr)
        collectSelectedViews(QModelIndex(), views);
    return views;
}

// The play view starts a carousel of the views, or stops the one running:
// a press sends the same notification either way.
void YqLeftBar::onCarouselClicked()
{
    std::vector<CTreeNodeInfo*> views = selectedViews();
    // The vector is local, so receivers must copy what they need before the call returns.
    notify(YQ::NotifyViewCarousel, &views);
    updateCarouselButton();
}

// A carousel needs two views to start; a running one can always be stopped.
void YqLeftBar::updateCarouselButton()
{
    // With one view selected and a carousel running, the button stays enabled; once setMode
    // unchecks it, it is disabled until a second view is selected. The tree is walked only while
    // the button is unchecked.
    _carouselBtn->setEnabled(_carouselBtn->isChecked() || selectedViews().size() >= 2);
}
