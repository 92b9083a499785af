#include "PlayView.h"

#include "LayoutItem.h"
#include "VideoWndInfo.h"

#include <ClientParams.h>
#include <LayoutTable.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>

#include <cstring>

namespace {

double ratioOf(int property)
{
    switch (property) {
    case QD_ASPECT_4_3:
        return 1.33;
    case QD_ASPECT_4_3_PORTRAIT:
        return 0.75;
    case QD_ASPECT_16_9:
        return 1.78;
    case QD_ASPECT_16_9_PORTRAIT:
        return 0.56;
    default:
        return 1.0;
    }
}

// A cell of a special layout in unit squares: column, row, spans.
struct UnitCell {
    int column;
    int row;
    int columns = 1;
    int rows = 1;
};

struct SpecialLayout {
    int rows = 0;
    int columns = 0;
    std::vector<UnitCell> cells;
};

SpecialLayout specialLayout(int layout)
{
    SpecialLayout s;
    switch (layout) {
    case QD_LAYOUT_1P5:
        s.rows = s.columns = 3;
        s.cells = {{0, 0, 2, 2}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
        break;
    case QD_LAYOUT_1P7:
        s.rows = s.columns = 4;
        s.cells = {{0, 0, 3, 3}};
        for (int i = 1; i <= 3; ++i)
            s.cells.push_back({3, i - 1});
        for (int i = 4; i <= 7; ++i)
            s.cells.push_back({i - 4, 3});
        break;
    case QD_LAYOUT_1P12:
        s.rows = s.columns = 4;
        for (int i = 0; i <= 3; ++i)
            s.cells.push_back({i, 0});
        s.cells.push_back({0, 1});
        s.cells.push_back({1, 1, 2, 2});
        s.cells.push_back({3, 1});
        s.cells.push_back({0, 2});
        s.cells.push_back({3, 2});
        for (int i = 9; i <= 12; ++i)
            s.cells.push_back({i - 9, 3});
        break;
    case QD_LAYOUT_2P18:
        s.rows = s.columns = 6;
        s.cells = {{0, 0, 3, 3}, {3, 0, 3, 3}};
        for (int i = 2; i <= 19; ++i)
            s.cells.push_back({(i + 16) % 6, (i + 16) / 6});
        break;
    default:
        break;
    }
    return s;
}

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
        cell->Index = i;
        cell->hide();
        connect(cell, &LayoutItem::newNodeDroped, this, &PlayView::onItemNewNodeDroped);
        connect(cell, &LayoutItem::switchLayoutItemRequested, this, &PlayView::onItemSwitchLayoutItemRequested);
        _items[i] = cell;
    }
    _carouselTimer = new QTimer(this);
    _carouselTimer->setInterval(1000);
    connect(_carouselTimer, &QTimer::timeout, this, &PlayView::onCarouselTimerTimeout);
    _fillTimer = new QTimer(this);
    _fillTimer->setSingleShot(true);
    _fillTimer->setInterval(0);
    connect(_fillTimer, &QTimer::timeout, this, &PlayView::fillNextCells);

    _maskScreen = new QLabel(tr("Entering View..."), this);
    _maskScreen->setObjectName(QStringLiteral("maskScreen"));
    _maskScreen->setAlignment(Qt::AlignCenter);
    _maskScreen->hide();
    _switchAnimation1 = new QPropertyAnimation(this);
    _switchAnimation2 = new QPropertyAnimation(this);
}

PlayView::~PlayView()
{
    _carouselTimer->stop();
}

void PlayView::setLayoutType(__enumQdViewLayoutType layout, __enumQdViewLayoutTypeProperty property)
{
    completeOpen();
    _layoutType = layout;
    _layoutTypeProperty = property;
    _scale = ratioOf(property);
    placeCells();
}

void PlayView::placeCells()
{
    if (_layoutType < 0) {
        resetVisible(0);
        return;
    }
    const int layout = _layoutType;
    const _LayoutItemCountInfo info = getLayoutItemCountInfo(static_cast<__enumQdViewLayoutType>(layout));
    if (info.regular)
        setNormalLayoutType(info.rows, info.columns);
    else
        setSpecialLayoutType(layout);
}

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
    return _carouselTimer->isActive();
}

LayoutItem* PlayView::item(int index) const
{
    return index >= 0 && index < kCellCount ? _items[index] : nullptr;
}

void PlayView::preSetTab()
{
    completeOpen();
    if (_maxItem != nullptr)
        showMaxItem(_maxItem);
    for (LayoutItem* cell : _items)
        cell->preSetTab();
}

void PlayView::setTab(YQ::TabType tab)
{
    completeOpen();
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
    if (_fillTimer->isActive()) {
        _fillTimer->stop();
        _cellsToFill.clear();
        endOpen();
    }
    if (isViewCarouseling())
        stopViewCarousel();
    // The windows' stops may turn the event loop: no view opens meanwhile.
    const bool wasOpening = _openingView;
    _openingView = true;
    for (LayoutItem* cell : _items)
        cell->unInit(pParam);
    _openingView = wasOpening;
    setLayoutType(static_cast<__enumQdViewLayoutType>(-1), static_cast<__enumQdViewLayoutTypeProperty>(-1));
    _viewNode = nullptr;
    // The cells have dropped their selection marks; a later press on the
    // same cell selects it anew.
    _clickedItem = nullptr;
    _maxItem = nullptr;
}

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
        if (isViewCarouseling())
            stopViewCarousel();
        else if (data != nullptr)
            startViewCarousel(*static_cast<const std::vector<CTreeNodeInfo*>*>(data));
        return;
    case YQ::NotifyViewDeleting:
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
    if (_carouselTicks > _carouselTime)
        playNextView(_carouselIndex + 1);
    else
        ++_carouselTicks;
}

void PlayView::onItemSwitchLayoutItemRequested(LayoutItem* item1, LayoutItem* item2)
{
    completeOpen();
    if (item1 == nullptr || item2 == nullptr || item1 == item2)
        return;
    if (_switchAnimation1->state() == QAbstractAnimation::Running ||
        _switchAnimation2->state() == QAbstractAnimation::Running)
        return;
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
    const QRect rect1 = item1->geometry();
    const QRect rect2 = item2->geometry();
    _switchAnimation1->setTargetObject(item1);
    _switchAnimation1->setPropertyName("geometry");
    _switchAnimation1->setDuration(300);
    _switchAnimation1->setStartValue(rect1);
    _switchAnimation1->setEndValue(rect2);
    _switchAnimation2->setTargetObject(item2);
    _switchAnimation2->setPropertyName("geometry");
    _switchAnimation2->setDuration(300);
    _switchAnimation2->setStartValue(rect2);
    _switchAnimation2->setEndValue(rect1);
    _switchAnimation1->start();
    _switchAnimation2->start();
}

void PlayView::mousePressEvent(QMouseEvent* event)
{
    completeOpen();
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

void PlayView::paintEvent(QPaintEvent*)
{
}

void PlayView::resizeEvent(QResizeEvent*)
{
    if (_maxItem != nullptr) {
        _maxItem->setGeometry(0, 0, width(), height());
        return;
    }
    if (_layoutType != -1)
        placeCells();
}

void PlayView::resetVisible(int count)
{
    _numToShow = count;
    for (int i = 0; i < kCellCount; ++i)
        _items[i]->setVisible(i < count);
}

void PlayView::setNormalLayoutType(int rows, int columns)
{
    if (rows < 1 || columns < 1 || rows * columns > kCellCount)
        return;
    resetVisible(rows * columns);
    const double cw = width() / static_cast<double>(columns);
    const double ch = height() / static_cast<double>(rows);
    for (int i = 0; i < _numToShow; ++i)
        placeCell(i, (i % columns) * cw, (i / columns) * ch, cw, ch);
}

void PlayView::setSpecialLayoutType(int layout)
{
    const SpecialLayout s = specialLayout(layout);
    if (s.cells.empty()) {
        resetVisible(0);
        return;
    }
    resetVisible(static_cast<int>(s.cells.size()));
    const double cw = width() / static_cast<double>(s.columns);
    const double ch = height() / static_cast<double>(s.rows);
    for (int i = 0; i < _numToShow; ++i) {
        const UnitCell& u = s.cells[i];
        placeCell(i, u.column * cw, u.row * ch, u.columns * cw, u.rows * ch);
    }
}

void PlayView::placeCell(int index, double x, double y, double w, double h)
{
    // Each value truncated on its own: neighbours may leave a 1-pixel seam.
    _items[index]->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    _items[index]->setChildScale(_scale);
}

LayoutItem* PlayView::cellAt(const QPoint& point) const
{
    for (LayoutItem* cell : _items) {
        if (!cell->isHidden() && cell->geometry().contains(point))
            return cell;
    }
    return nullptr;
}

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
    if (_openingView) {
        qDebug("PlayView: a view is still opening, the request is dropped");
        return;
    }
    _openingView = true;
    notify(YQ::NotifyViewOpening, nullptr);
    _maskScreen->setGeometry(rect());
    _maskScreen->raise();
    _maskScreen->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (_maxItem != nullptr)
        showMaxItem(_maxItem);
    clearCurrentShow();
    _viewNode = view;
    if (view == nullptr) {
        setLayoutType(static_cast<__enumQdViewLayoutType>(-1), static_cast<__enumQdViewLayoutTypeProperty>(-1));
    } else if (view->GetTreeNodeType() == TreeNodeType_View && view->GetViewInfo() != nullptr) {
        const QD_VIEW_RECORD* record = view->GetViewInfo();
        setLayoutType(record->layoutType, record->aspect);
        setViewItemNodeToLayoutItem(view);
    }
    fillNextCells();
}

// A tile costs a few milliseconds and X round trips: a view of many is
// filled a few windows a turn, so that the event loop, and with it the
// window, goes on between them.
void PlayView::fillNextCells()
{
    _fillingCells = true;
    int made = 0;
    while (_nextToFill < _cellsToFill.size() && made < kWindowsPerTurn) {
        const auto [position, node] = _cellsToFill[_nextToFill++];
        fillCell(position, node);
        made += _items[position]->child() != nullptr ? 1 : 0;
    }
    _fillingCells = false;
    if (_nextToFill < _cellsToFill.size()) {
        _fillTimer->start();
        return;
    }
    endOpen();
}

// Whatever reaches the grid while a view fills its cells first has the
// rest filled at once: it meets the cells that the whole open leaves.
void PlayView::completeOpen()
{
    if (_fillingCells || !_fillTimer->isActive())
        return;
    _fillTimer->stop();
    _fillingCells = true;
    while (_nextToFill < _cellsToFill.size()) {
        const auto [position, node] = _cellsToFill[_nextToFill++];
        fillCell(position, node);
    }
    _fillingCells = false;
    endOpen();
}

void PlayView::endOpen()
{
    _cellsToFill.clear();
    _nextToFill = 0;
    notify(YQ::NotifyViewOpened, nullptr);
    _maskScreen->hide();
    _openingView = false;
    notifyChannelsChanged();
}

void PlayView::clearCurrentShow()
{
    for (LayoutItem* cell : _items)
        cell->unInit(nullptr);
    _clickedItem = nullptr;
}

// The view's items in its order; fillNextCells places them.
void PlayView::setViewItemNodeToLayoutItem(CTreeNodeInfo* view)
{
    _cellsToFill.clear();
    _nextToFill = 0;
    const std::vector<CTreeNodeInfo*> items = view->GetChildrenNode();
    if (static_cast<int>(items.size()) != _numToShow)
        return;
    for (CTreeNodeInfo* node : items) {
        const QD_VIEW_ITEM_RECORD* record = node != nullptr ? node->GetViewItem() : nullptr;
        if (record == nullptr)
            continue;
        const int position = record->itemNumber;
        if (position >= 0 && position < _numToShow)
            _cellsToFill.emplace_back(position, node);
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
    cell->setTab(_tab);
    cell->setState(_state);
    cell->setMode(_mode);
    cell->setViewItemNode(node);
    if (shown)
        cell->show();
}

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
    setCurrentClickedItem(_items[index]);
}

void PlayView::fillCells(const std::vector<CTreeNodeInfo*>& nodes)
{
    if (_maxItem != nullptr)
        return;
    const int count = std::min(_numToShow, static_cast<int>(nodes.size()));
    for (int k = 0; k < count; ++k)
        _items[k]->setDropNode(nodes[k]);
}

void PlayView::selectAll(bool checked)
{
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
    if (_clickedItem != nullptr)
        _clickedItem->setNotify(notification);
}

void PlayView::startViewCarousel(const std::vector<CTreeNodeInfo*>& views)
{
    if (views.size() < 2)
        return;
    _carouselViews = views;
    playNextView(0);
    _carouselTimer->start(1000);
    ClientParams().setViewCarouseling(true);
}

void PlayView::playNextView(int index)
{
    if (_carouselViews.empty())
        return;
    _carouselIndex = index % static_cast<int>(_carouselViews.size());
    _carouselTicks = 0;
    CTreeNodeInfo* view = _carouselViews[_carouselIndex];
    const QD_VIEW_RECORD* record = view != nullptr ? view->GetViewInfo() : nullptr;
    _carouselTime = record != nullptr ? record->carouselTime : 0;
    setCurrentClickedView(view);
}

void PlayView::stopViewCarousel()
{
    _carouselTimer->stop();
    _carouselViews.clear();
    ClientParams().setViewCarouseling(false);
}

void PlayView::notifyChannelsChanged()
{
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
