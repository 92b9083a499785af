/*
 * Turns page calls, notifications, mouse presses and carousel ticks into changes of one fixed
 * array of cells. A view opens in setCurrentClickedView(): the old cells are cleared, the layout
 * is set, the items are queued by position, and the queue then calls fillCell() for them and
 * endOpen() at the end. _openingView stays set for that whole time and keeps a second opening out.
 * Methods that depend on the cells' content call completeOpen() first, so they don't meet a
 * half-filled grid. _clickedItem and _maxItem point into the same array, and _numToShow bounds the
 * part of it in use.
 */
#include "PlayView.h"

#include "CellFillQueue.h"
#include "CellSwapAnimation.h"
#include "GridShape.h"
#include "LayoutItem.h"
#include "ViewCarousel.h"
#include "VideoWndInfo.h"

#include <ClientParams.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <cstring>

namespace {

// Compares the guid text, not the node pointers, so two nodes for the same view match. A null node
// or one without a view record matches nothing, not even another such node.
bool sameViewGuid(CTreeNodeInfo* a, CTreeNodeInfo* b)
{
    const QD_VIEW_RECORD* ra = a != nullptr ? a->GetViewInfo() : nullptr;
    const QD_VIEW_RECORD* rb = b != nullptr ? b->GetViewInfo() : nullptr;
    if (ra == nullptr || rb == nullptr)
        return false;
    return qd::readText(ra->guid) == qd::readText(rb->guid);
}

} // namespace

PlayView::PlayView(QWidget* parent) : QFrame(parent)
{
    for (int i = 0; i < kCellCount; ++i) {
        auto* cell = new LayoutItem(this);
        // Index must equal the cell's place in _items: getSelectedWndIndex() hands it out and
        // setDoubleClickedChannelNode() uses it to index the array.
        cell->Index = i;
        cell->hide();
        connect(cell, &LayoutItem::newNodeDroped, this, &PlayView::onItemNewNodeDroped);
        connect(cell, &LayoutItem::switchLayoutItemRequested, this, &PlayView::onItemSwitchLayoutItemRequested);
        _items[i] = cell;
    }
    _carousel = std::make_unique<ViewCarousel>(this);
    connect(_carousel->timer(), &QTimer::timeout, this, &PlayView::onCarouselTimerTimeout);
    CellFillQueue::Calls fill;
    fill.fill = [this](int position, CTreeNodeInfo* node) { fillCell(position, node); };
    fill.madeWindow = [this](int position) { return _items[position]->child() != nullptr; };
    fill.finished = [this] { endOpen(); };
    // A tile costs a few milliseconds and X round trips: a view of many is
    // filled a few windows a turn, so that the event loop, and with it the
    // window, goes on between them.
    _fill = std::make_unique<CellFillQueue>(this, kWindowsPerTurn, std::move(fill));

    _maskScreen = new QLabel(tr("Entering View..."), this);
    _maskScreen->setObjectName(QStringLiteral("maskScreen"));
    _maskScreen->setAlignment(Qt::AlignCenter);
    _maskScreen->hide();
    _swap = std::make_unique<CellSwapAnimation>(this);
}

PlayView::~PlayView()
{
    _carousel->timer()->stop();
}

void PlayView::setLayoutType(__enumQdViewLayoutType layout, __enumQdViewLayoutTypeProperty property)
{
    // The waiting items were checked against the present number of cells, so they are placed
    // before that number can change.
    completeOpen();
    _layoutType = layout;
    _layoutTypeProperty = property;
    // Derived before placeCells(), which hands it on to the visible cells.
    _scale = GridShape::aspectOf(property);
    placeCells();
}

// Works out the visible cells and their places anew from the layout and the grid's present size.
// When GridShape has no answer for the layout, the cells shown before stay as they are.
void PlayView::placeCells()
{
    if (_layoutType < 0) {
        resetVisible(0);
        return;
    }
    std::vector<QRectF> cells;
    if (!GridShape::cells(_layoutType, width(), height(), kCellCount, &cells))
        return;
    resetVisible(static_cast<int>(cells.size()));
    for (int i = 0; i < _numToShow; ++i)
        placeCell(i, cells[i]);
}

// Looks at visible camera cells only. The list holds the pointers found in the cells' window
// infos; no text is copied here.
std::vector<char*> PlayView::getSelectedChannelGUIDs()
{
    completeOpen();
    std::vector<char*> guids;
    for (int i = 0; i < _numToShow; ++i) {
        LayoutItem* cell = _items[i];
        if (cell->childType() != QD_CAMERA_VIEW_ITEM || !cell->isChecked())
            continue;
        if (YQ::_VIDEO_WND_INFO* info = cell->childInfo())
            guids.push_back(info->channelGuid);
    }
    return guids;
}

YQ::_VIDEO_WND_INFO* PlayView::getVideoWndInfo(int index)
{
    completeOpen();
    // Checked against all 121 cells, not the visible ones, so a camera in a hidden cell is found
    // too.
    if (index < 0 || index >= kCellCount || _items[index]->childType() != QD_CAMERA_VIEW_ITEM)
        return nullptr;
    return _items[index]->childInfo();
}

int PlayView::getSelectedWndIndex() const
{
    return _clickedItem != nullptr ? _clickedItem->Index : -1;
}

bool PlayView::isViewCarouseling() const
{
    return _carousel->isRunning();
}

LayoutItem* PlayView::item(int index) const
{
    return index >= 0 && index < kCellCount ? _items[index] : nullptr;
}

void PlayView::preSetTab()
{
    completeOpen();
    // showMaxItem() is a toggle: given the cell that is already maximised, it puts the grid back.
    if (_maxItem != nullptr)
        showMaxItem(_maxItem);
    for (LayoutItem* cell : _items)
        cell->preSetTab();
}

void PlayView::setTab(YQ::TabType tab)
{
    completeOpen();
    // Kept as well as passed on, because fillCell() gives it to cells filled later; _state and
    // _mode are kept for the same reason.
    _tab = tab;
    if (isViewCarouseling() && tab == YQ::PlayBackTab)
        stopViewCarousel();
    for (LayoutItem* cell : _items)
        cell->setTab(tab);
}

void PlayView::setState(YQ::StateType state)
{
    completeOpen();
    _state = state;
    for (LayoutItem* cell : _items)
        cell->setState(state);
    notifyChannelsChanged();
    notifySelectedChannelChanged();
}

void PlayView::setMode(YQ::ModeType mode)
{
    completeOpen();
    _mode = mode;
    for (LayoutItem* cell : _items)
        cell->setMode(mode);
}

void PlayView::init(YQ::TabType tab, YQ::StateType state, void* pParam)
{
    _tab = tab;
    _state = state;
    setLayoutType(static_cast<__enumQdViewLayoutType>(-1), static_cast<__enumQdViewLayoutTypeProperty>(-1));
    for (LayoutItem* cell : _items)
        cell->init(tab, state, pParam);
}

void PlayView::unInit(void* pParam)
{
    // A view still filling its cells is not filled only to be stopped.
    if (_fill->isWaiting()) {
        _fill->cancel();
        // The cancelled open still has to end: endOpen() sends the NotifyViewOpened that answers
        // NotifyViewOpening, hides the mask and clears _openingView.
        endOpen();
    }
    if (isViewCarouseling())
        stopViewCarousel();
    // The windows' stops may turn the event loop: no view opens meanwhile.
    const bool wasOpening = _openingView;
    _openingView = true;
    for (LayoutItem* cell : _items)
        cell->unInit(pParam);
    // Put back rather than cleared: this may run inside an opening that is turning the event loop,
    // and that opening still needs its flag.
    _openingView = wasOpening;
    setLayoutType(static_cast<__enumQdViewLayoutType>(-1), static_cast<__enumQdViewLayoutTypeProperty>(-1));
    _viewNode = nullptr;
    // The cells have dropped their selection marks; a later press on the
    // same cell selects it anew.
    _clickedItem = nullptr;
    _maxItem = nullptr;
}

// The notification's type alone tells what data points to, and the casts below rely on it. Null
// data is ignored where a value or list is needed, but passes through where a null view has a
// meaning.
void PlayView::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    completeOpen();
    if (notification == nullptr || monitoringNotify(notification))
        return;
    const void* data = notification->data;
    switch (notification->type) {
    case YQ::NotifyExportCheck:
        if (data != nullptr)
            selectAll(*static_cast<const bool*>(data));
        return;
    case YQ::NotifyPtz:
        toSelectedCell(notification);
        return;
    case YQ::NotifyToolBarCommand: {
        const auto* command = static_cast<const YQ::_TOOLBAR_COMMAND*>(data);
        if (command == nullptr)
            return;
        // A layout command changes the number and places of the cells and keeps the present aspect
        // property. Stop-all and start-all reach every cell whatever _syncControl says; other tool
        // bar commands go to the selected cell.
        if (command->command == YQ::LayoutCommand)
            setLayoutType(static_cast<__enumQdViewLayoutType>(command->layoutType),
                          static_cast<__enumQdViewLayoutTypeProperty>(_layoutTypeProperty));
        else if (command->command == YQ::StopAllCommand || command->command == YQ::StartAllCommand)
            toAllCells(notification);
        else
            toSelectedCell(notification);
        return;
    }
    case YQ::NotifyOpenView:
    case YQ::NotifyViewClicked:
        // Check marks are dropped while the old cells are still in place. Null data is then a
        // valid request: it closes the present view and leaves the grid empty.
        selectAll(false);
        setCurrentClickedView(const_cast<CTreeNodeInfo*>(static_cast<const CTreeNodeInfo*>(data)));
        return;
    case YQ::NotifyPlayCamera: {
        auto* node = const_cast<CTreeNodeInfo*>(static_cast<const CTreeNodeInfo*>(data));
        if (node != nullptr && node->GetTreeNodeType() == TreeNodeType_Channel)
            setDoubleClickedChannelNode(node);
        return;
    }
    case YQ::NotifyAutoFill:
        if (data != nullptr)
            fillCells(*static_cast<const std::vector<CTreeNodeInfo*>*>(data));
        return;
    case YQ::NotifyViewCarousel:
        // The same notification starts and stops the carousel; while it runs, the list sent along
        // is not looked at.
        if (isViewCarouseling())
            stopViewCarousel();
        else if (data != nullptr)
            startViewCarousel(*static_cast<const std::vector<CTreeNodeInfo*>*>(data));
        return;
    case YQ::NotifyViewDeleting:
        // Only the deletion of the view now open matters here; its cells are emptied through the
        // same path as an opening, with a null view.
        if (_viewNode != nullptr && sameViewGuid(_viewNode, const_cast<CTreeNodeInfo*>(
                                                                 static_cast<const CTreeNodeInfo*>(data)))) {
            selectAll(false);
            setCurrentClickedView(nullptr);
        }
        return;
    case YQ::NotifyMode:
        if (data != nullptr)
            setMode(static_cast<YQ::ModeType>(*static_cast<const int*>(data)));
        return;
    case YQ::NotifyRecordDataChanged:
        toAllCells(notification);
        return;
    default:
        // Types without a case of their own go to all cells under synchronous control, otherwise
        // to the selected cell alone.
        if (_syncControl)
            toAllCells(notification);
        else
            toSelectedCell(notification);
        return;
    }
}

void PlayView::setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex)
{
    completeOpen();
    if (_state == YQ::SettingState)
        return;
    for (LayoutItem* cell : _items)
        cell->setEvent(event, eventNum, channelIndex);
}

QMenu* PlayView::menu()
{
    completeOpen();
    return _clickedItem != nullptr ? _clickedItem->menu() : nullptr;
}

// An override that returns true takes the notification over: setNotify() then does nothing more
// with it.
bool PlayView::monitoringNotify(const YQ::_NOTIFY_PARAM*)
{
    return false;
}

void PlayView::setSelectedWndIndex(int index)
{
    completeOpen();
    if (index < 0 || index >= _numToShow)
        return;
    setCurrentClickedItem(_items[index]);
}

void PlayView::onItemNewNodeDroped(LayoutItem* theItem)
{
    completeOpen();
    notifyChannelsChanged();
    // Forgotten first, because setCurrentClickedItem() ignores the cell that is already selected,
    // and the channel just dropped there would not be reported.
    if (theItem == _clickedItem)
        _clickedItem = nullptr;
    setCurrentClickedItem(theItem);
}

void PlayView::onCarouselTimerTimeout()
{
    // Held while a view opens: the opening may turn the event loop, and a
    // tick that opened the next view then would clear the cells the opening
    // is still filling.
    if (_openingView)
        return;
    if (_carousel->tick())
        playNextView(_carousel->index() + 1);
}

void PlayView::onItemSwitchLayoutItemRequested(LayoutItem* item1, LayoutItem* item2)
{
    completeOpen();
    if (item1 == nullptr || item2 == nullptr || item1 == item2)
        return;
    // Refused before the records are touched, so that their numbers and the cells on screen change
    // together.
    if (_swap->isRunning())
        return;
    // In the setup state the stored order changes too. Items numbered 2 and 5 become 5 and 2, and
    // since setViewItemNodeToLayoutItem() takes the number as the position, the next opening shows
    // them swapped. If either cell has no record, only the cells are swapped.
    if (_state == YQ::SettingState) {
        CTreeNodeInfo* node1 = item1->viewItemNode();
        CTreeNodeInfo* node2 = item2->viewItemNode();
        QD_VIEW_ITEM_RECORD* record1 = node1 != nullptr ? node1->GetViewItem() : nullptr;
        QD_VIEW_ITEM_RECORD* record2 = node2 != nullptr ? node2->GetViewItem() : nullptr;
        if (record1 != nullptr && record2 != nullptr) {
            std::swap(record1->itemNumber, record2->itemNumber);
            yqViewGroupListModel()->setDataChanged();
        }
    }
    _swap->start(item1, item2);
}

void PlayView::mousePressEvent(QMouseEvent* event)
{
    completeOpen();
    // A press beside the cells gives null, which leaves the selection as it was.
    setCurrentClickedItem(cellAt(event->pos()));
    QFrame::mousePressEvent(event);
}

void PlayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    completeOpen();
    if (event->button() == Qt::LeftButton) {
        if (LayoutItem* cell = cellAt(event->pos()))
            showMaxItem(cell);
    }
    QFrame::mouseDoubleClickEvent(event);
}

// Replaces QFrame's painting, so no frame is drawn.
void PlayView::paintEvent(QPaintEvent*)
{
}

void PlayView::resizeEvent(QResizeEvent*)
{
    // The other cells were shrunk to nothing and stay so; showMaxItem() places them for the size
    // the grid has when the maximised cell is put back.
    if (_maxItem != nullptr) {
        _maxItem->setGeometry(0, 0, width(), height());
        return;
    }
    if (_layoutType != -1)
        placeCells();
}

// Changes visibility only: cells past the count keep their content.
void PlayView::resetVisible(int count)
{
    _numToShow = count;
    for (int i = 0; i < kCellCount; ++i)
        _items[i]->setVisible(i < count);
}

void PlayView::placeCell(int index, const QRectF& place)
{
    // Each value truncated on its own: neighbours may leave a 1-pixel seam.
    _items[index]->setGeometry(static_cast<int>(place.x()), static_cast<int>(place.y()),
                               static_cast<int>(place.width()), static_cast<int>(place.height()));
    _items[index]->setChildScale(_scale);
}

LayoutItem* PlayView::cellAt(const QPoint& point) const
{
    for (LayoutItem* cell : _items) {
        // isHidden() is the cell's own state and does not depend on whether the grid itself is on
        // screen.
        if (!cell->isHidden() && cell->geometry().contains(point))
            return cell;
    }
    return nullptr;
}

// Null, a cell that can't be clicked and the present selection are ignored without a notification.
// Otherwise the pointer is changed before the notification goes out, so that it reports the new
// cell.
void PlayView::setCurrentClickedItem(LayoutItem* cell)
{
    if (cell == nullptr || !cell->canClick() || cell == _clickedItem)
        return;
    if (_clickedItem != nullptr)
        _clickedItem->setClicked(false);
    _clickedItem = cell;
    cell->setClicked(true);
    notifySelectedChannelChanged();
}

void PlayView::showMaxItem(LayoutItem* cell)
{
    if (cell == nullptr)
        return;
    if (cell == _maxItem) {
        cell->setChildMax(false);
        placeCells();
        _maxItem = nullptr;
        return;
    }
    // Shrunk instead of hidden: an empty rectangle contains no point, so cellAt() finds only the
    // maximised cell and the next double click on it restores the grid.
    for (int i = 0; i < _numToShow; ++i)
        _items[i]->setGeometry(0, 0, 0, 0);
    cell->setGeometry(0, 0, width(), height());
    cell->show();
    _maxItem = cell;
    cell->setChildMax(true);
}

void PlayView::setCurrentClickedView(CTreeNodeInfo* view)
{
    // A view still filling its cells ends first, with its notifications.
    completeOpen();
    // completeOpen() has finished any waiting fill, so a flag still set means this call came from
    // inside an opening or unInit(), while the event loop was turning.
    if (_openingView) {
        qDebug("PlayView: a view is still opening, the request is dropped");
        return;
    }
    _openingView = true;
    notify(YQ::NotifyViewOpening, nullptr);
    _maskScreen->setGeometry(rect());
    _maskScreen->raise();
    _maskScreen->show();
    // Gets the mask painted before the clearing begins. User input is held back, but timers and
    // other events run, which is why _openingView is already set.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The maximised state must not outlive its view: while _maxItem is set, fillCells() and
    // setDoubleClickedChannelNode() do nothing.
    if (_maxItem != nullptr)
        showMaxItem(_maxItem);
    clearCurrentShow();
    _viewNode = view;
    if (view == nullptr) {
        setLayoutType(static_cast<__enumQdViewLayoutType>(-1), static_cast<__enumQdViewLayoutTypeProperty>(-1));
    } else if (view->GetTreeNodeType() == TreeNodeType_View && view->GetViewInfo() != nullptr) {
        const QD_VIEW_RECORD* record = view->GetViewInfo();
        // The layout comes first, as the items are checked against the _numToShow it sets.
        setLayoutType(record->layoutType, record->aspect);
        setViewItemNodeToLayoutItem(view);
    }
    // From here the opening ends through the queue's finished call, which runs endOpen(), possibly
    // in a later turn of the event loop.
    _fill->fillNext();
}

// Whatever reaches the grid while a view fills its cells first has the
// rest filled at once: it meets the cells that the whole open leaves.
void PlayView::completeOpen()
{
    _fill->completeNow();
}

void PlayView::endOpen()
{
    _fill->clear();
    // Sent with _openingView still set: a listener that answers by asking for another view is
    // refused. The channels are reported last, from the filled cells.
    notify(YQ::NotifyViewOpened, nullptr);
    _maskScreen->hide();
    _openingView = false;
    notifyChannelsChanged();
}

void PlayView::clearCurrentShow()
{
    // Hidden cells are cleared too, since a larger layout used earlier may have left windows in
    // them.
    for (LayoutItem* cell : _items)
        cell->unInit(nullptr);
    _clickedItem = nullptr;
}

// The view's items in its order; the fill queue places them.
void PlayView::setViewItemNodeToLayoutItem(CTreeNodeInfo* view)
{
    _fill->clear();
    const std::vector<CTreeNodeInfo*> items = view->GetChildrenNode();
    // The numbers must match exactly: a view with 8 items in a layout of 9 cells places none of
    // them.
    if (static_cast<int>(items.size()) != _numToShow)
        return;
    for (CTreeNodeInfo* node : items) {
        const QD_VIEW_ITEM_RECORD* record = node != nullptr ? node->GetViewItem() : nullptr;
        if (record == nullptr)
            continue;
        const int position = record->itemNumber;
        // Positions count from 0: with 9 cells, 0 to 8 are queued, and an item numbered 9 or below
        // 0 is left out.
        if (position >= 0 && position < _numToShow)
            _fill->add(position, node);
    }
}

void PlayView::fillCell(int position, CTreeNodeInfo* node)
{
    LayoutItem* cell = _items[position];
    // Filled hidden: every widget shown or hidden inside a shown window asks
    // the X server where the pointer is, and a new tile shows and hides
    // several; the cell shown afterwards asks once.
    const bool shown = !cell->isHidden();
    if (shown)
        cell->hide();
    // Tab, state and mode go in before the node, so that what the node brings into the cell starts
    // with the page's present settings.
    cell->setTab(_tab);
    cell->setState(_state);
    cell->setMode(_mode);
    cell->setViewItemNode(node);
    if (shown)
        cell->show();
}

// Puts the camera in the first free cell from the selected one onwards. With cell 2 selected and
// cells 2 and 3 taken, it goes to cell 4. The search doesn't wrap round to the start: if all cells
// up to the last visible one are taken, nothing happens.
void PlayView::setDoubleClickedChannelNode(CTreeNodeInfo* node)
{
    if (_maxItem != nullptr || _clickedItem == nullptr)
        return;
    int index = _clickedItem->Index;
    while (_items[index]->child() != nullptr && index + 1 < _numToShow && index + 1 < kCellCount)
        ++index;
    if (_items[index]->child() != nullptr)
        return;
    _items[index]->setDropNode(node);
    // The selection moves along, so the next double-clicked camera starts its search here.
    setCurrentClickedItem(_items[index]);
}

void PlayView::fillCells(const std::vector<CTreeNodeInfo*>& nodes)
{
    if (_maxItem != nullptr)
        return;
    // Filled from the first cell, whether taken or not. Six nodes in a grid of 4 cells place the
    // first four; two nodes leave cells 2 and 3 untouched.
    const int count = std::min(_numToShow, static_cast<int>(nodes.size()));
    for (int k = 0; k < count; ++k)
        _items[k]->setDropNode(nodes[k]);
}

void PlayView::selectAll(bool checked)
{
    // Check marks are changed only while choosing what to export; in other modes the calls made
    // before a view changes do nothing.
    if (_mode != YQ::ExportSelectionMode)
        return;
    for (LayoutItem* cell : _items)
        cell->setChecked(checked);
}

void PlayView::toAllCells(const YQ::_NOTIFY_PARAM* notification)
{
    for (LayoutItem* cell : _items)
        cell->setNotify(notification);
}

void PlayView::toSelectedCell(const YQ::_NOTIFY_PARAM* notification)
{
    // With nothing selected the notification is dropped.
    if (_clickedItem != nullptr)
        _clickedItem->setNotify(notification);
}

void PlayView::startViewCarousel(const std::vector<CTreeNodeInfo*>& views)
{
    // A list the carousel refuses starts nothing and leaves the client's carousel flag unchanged.
    if (!_carousel->setViews(views))
        return;
    // The first view is opened here directly; the timer brings the later ones.
    playNextView(0);
    _carousel->start();
    ClientParams().setViewCarouseling(true);
}

void PlayView::playNextView(int index)
{
    CTreeNodeInfo* view = nullptr;
    // When moveTo() refuses the index, the present view stays open.
    if (_carousel->moveTo(index, &view))
        setCurrentClickedView(view);
}

void PlayView::stopViewCarousel()
{
    // Ends only the changing of views: the one now shown stays open. The client flag must be
    // cleared together with the carousel.
    _carousel->stop();
    ClientParams().setViewCarouseling(false);
}

void PlayView::notifyChannelsChanged()
{
    // Rebuilt in a member, because the notification carries the list's address and not a copy. Its
    // entries are the guid pointers of the visible camera cells, so a receiver that keeps the
    // address sees the list change at the next report.
    _channels.clear();
    for (int i = 0; i < _numToShow; ++i) {
        LayoutItem* cell = _items[i];
        if (cell->childType() != QD_CAMERA_VIEW_ITEM)
            continue;
        YQ::_VIDEO_WND_INFO* info = cell->childInfo();
        if (info != nullptr && info->channelGuid != nullptr)
            _channels.push_back(reinterpret_cast<__tagQdChannelParam*>(info->channelGuid));
    }
    notify(YQ::NotifyCellChannels, &_channels);
}

void PlayView::notifySelectedChannelChanged()
{
    // Stays null when nothing is selected or the selected cell holds no camera. The notification
    // is sent even then, while the signal needs a selected cell, as it carries that cell's index.
    const void* channel = nullptr;
    if (_clickedItem != nullptr) {
        emit selectedWndIndexChanged(_clickedItem->Index);
        if (_clickedItem->childType() == QD_CAMERA_VIEW_ITEM) {
            YQ::_VIDEO_WND_INFO* info = _clickedItem->childInfo();
            channel = info != nullptr ? info->channelGuid : nullptr;
        }
    }
    notify(YQ::NotifySelectedChannel, channel);
}
