/*
 * Rotates a list of cameras in one inner tile: a timer counts ticks up to the current entry's
 * dwell time and then starts the next entry. Changes of node, tab or state go through autoStart,
 * which stops first and starts again only in normal state of the real-time tab. A record may
 * replace its array at any time, so timer steps, menu steps and starts reread pointer and count
 * through reloadEntries. The tile's stop and the dialog may let other events run, so _stopping,
 * _inDialog and _deletePending settle which call finally deletes the window.
 */
#include "LoopPlayWnd.h"

#include "LoopPlayProperty.h"
#include "LoopPlayWndMenu.h"
#include "LoopPlayWndSettingDlg.h"
#include "VideoWnd.h"

#include <DialogService.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CSystemInfo.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cstring>

namespace {

// One value shared by all carousel windows; a running timer takes a change only at its next
// startTimer.
int& tickInterval()
{
    static int ms = 1000;
    return ms;
}

} // namespace

void LoopPlayWnd::setTickInterval(int ms)
{
    // Zero or a negative period falls back to 1000. _elapsedSeconds counts ticks, so dwell times
    // are true seconds only at 1000 ms.
    tickInterval() = ms > 0 ? ms : 1000;
}

LoopPlayWnd::LoopPlayWnd(QWidget* parent) : AutoHideSupportWidget(parent)
{
    _timer = new QTimer(this);
    _timer->setInterval(tickInterval());
    _timer->setSingleShot(false);
    connect(_timer, &QTimer::timeout, this, &LoopPlayWnd::onTimerTimeout);

    _tile = new VideoWnd(false, this);
    _tile->setTab(YQ::RealPlayTab);
    _tile->setVideoWndType(VideoWnd::CarouselTile);

    _menu = new LoopPlayWndMenu(this);
    connect(_menu, &LoopPlayWndMenu::menuActionClicked, this, &LoopPlayWnd::onToolBarBtnClicked);
    connect(_menu, &QMenu::aboutToShow, this, &LoopPlayWnd::onMenuAboutToShow);

    _infoLabel = new QLabel(tr("Information"), this);
    _infoLabel->setObjectName(QStringLiteral("infoLabel"));
    _infoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    _infoLabel->setWordWrap(true);
}

LoopPlayWnd::~LoopPlayWnd() = default;

// ---------------------------------------------------------------------------
// Cell window interface

void LoopPlayWnd::setTab(YQ::TabType tab)
{
    IChild::setTab(tab);
    // Without an init node there is nothing to play yet; setNode makes the first start.
    if (_initNode == nullptr)
        return;
    autoStart();
    updateInfoType();
}

void LoopPlayWnd::setState(YQ::StateType state)
{
    IChild::setState(state);
    if (_initNode == nullptr)
        return;
    autoStart();
    updateInfoType();
}

void LoopPlayWnd::init(YQ::TabType, YQ::StateType, void*)
{
}

void LoopPlayWnd::unInit(void*)
{
}

void LoopPlayWnd::setPos(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
}

void LoopPlayWnd::setShow(bool show)
{
    setVisible(show);
}

// Hides the window at once, but deletes it only after the tile has stopped, through the
// deleteLater in stopCarousel. Repeated calls do nothing.
void LoopPlayWnd::safeDelete()
{
    if (_deletePending)
        return;
    _deletePending = true;
    hide();
    setGeometry(0, 0, 0, 0);
    // A stop that waits for the tile's connect, or the modal setting
    // dialog, has this window on its stack: it finishes the deletion.
    if (_stopping || _inDialog)
        return;
    stopCarousel();
}

void LoopPlayWnd::setClicked(bool clicked)
{
    IChild::setClicked(clicked);
    _tile->setClicked(clicked);
}

// A new node ends both ties of the old entries: they no longer belong to a view item, and a
// pending dialog list no longer blocks reloading. For a carousel node getCarouselInfo runs the
// modal dialog, so this call lasts until that is closed.
void LoopPlayWnd::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    IChild::setNode(initNode, viewItemNode);
    _handedToViewItem = false;
    _dialogEntriesPending = false;
    if (initNode != nullptr && getCarouselInfo())
        autoStart();
    updateInfoType();
}

// Writes only into the cell's own view item and only in setting state; calls for another node or
// state are ignored.
void LoopPlayWnd::updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason)
{
    if (viewItemNode == nullptr || reason == nullptr || viewItemNode != _viewItemNode ||
        state() != YQ::SettingState)
        return;
    QD_VIEW_ITEM_RECORD* item = viewItemNode->GetViewItem();
    if (item == nullptr)
        return;
    if (reason->type == YQ::NotifyItemCleared) {
        item->itemKind = QD_EMPTY_VIEW_ITEM;
    } else {
        item->itemKind = QD_CAROUSEL_VIEW_ITEM;
        // The library may have replaced the record's array meanwhile.
        reloadEntries();
        __tagQdCarouselItem* held = item->carouselItems;
        // arrayForRecord must run before the delete: it may return held itself, or drop the
        // window's pointer to it. The record's array is freed with delete[], which matches the
        // arrays made here with make_unique.
        __tagQdCarouselItem* given = arrayForRecord(held);
        if (held != nullptr && held != given)
            delete[] held;
        item->carouselItems = given;
        item->carouselCount = given != nullptr ? _itemCount : 0;
        for (int i = 0; i < item->carouselCount; ++i) {
            CSystemInfo::GetGuid(given[i].Guid, sizeof(given[i].Guid));
            // The entries carry the contentGuid of the view item that holds them, so an array
            // copied from another record is tied to this one.
            qd::writeText(given[i].ItemInfoGuid, qd::readText(item->contentGuid));
        }
        // With these two flags set, reloadEntries reads from a record again instead of keeping the
        // dialog's list.
        _handedToViewItem = true;
        _dialogEntriesPending = false;
    }
    yqViewGroupListModel()->setDataChanged();
}

bool LoopPlayWnd::createNewWhenStateChanged(YQ::StateType)
{
    return false;
}

bool LoopPlayWnd::createNewWhenTabChanged(YQ::TabType)
{
    return false;
}

QWidget* LoopPlayWnd::createPropertyWidget()
{
    // The panel has no parent, so the caller must place it in a parent or delete it.
    auto* panel = new LoopPlayProperty();
    panel->init(this);
    return panel;
}

int LoopPlayWnd::type()
{
    return QD_CAROUSEL_VIEW_ITEM;
}

void LoopPlayWnd::setScale(double scale)
{
    IChild::setScale(scale);
    _tile->setScale(scale);
}

QMenu* LoopPlayWnd::menu()
{
    // There is no menu during view editing; callers must accept null.
    if (state() == YQ::SettingState)
        return nullptr;
    _menu->updateMenu(this);
    return _menu;
}

void LoopPlayWnd::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    // The carousel plays only in normal state of the real-time tab.
    if (notification == nullptr || tab() != YQ::RealPlayTab || state() != YQ::NormalState)
        return;
    if (notification->type == YQ::NotifyToolBarCommand && notification->data != nullptr) {
        const auto* command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data);
        if (command->command == YQ::StartAllCommand) {
            // Cleared here as well, because startCarousel returns before it clears the flag when
            // there are no entries.
            _paused = false;
            startCarousel();
            return;
        }
        if (command->command == YQ::StopAllCommand) {
            // Marks the stop as a pause: Previous and Next then do nothing, and the menu offers a
            // start.
            _paused = true;
            stopCarousel();
            return;
        }
    }
    _tile->setNotify(notification);
}

// ---------------------------------------------------------------------------
// Entries

bool LoopPlayWnd::hasEntries() const
{
    return _carouselItems != nullptr && _itemCount > 0;
}

// Needs a non-null _initNode, which setNode checks. A carousel node gets its list from the dialog;
// a view item node lends its record's array without a copy. An accepted but empty dialog list
// still gives true, and startCarousel then finds nothing to play.
bool LoopPlayWnd::getCarouselInfo()
{
    const int nodeType = _initNode->GetTreeNodeType();
    if (nodeType == TreeNodeType_Carousel)
        return showSettingDlgToSet();
    if (nodeType != TreeNodeType_ViewItem)
        return false;
    QD_VIEW_ITEM_RECORD* item = _initNode->GetViewItem();
    if (item == nullptr || item->itemKind != QD_CAROUSEL_VIEW_ITEM)
        return false;
    _carouselItems = item->carouselItems;
    _itemCount = item->carouselCount;
    return hasEntries();
}

QD_VIEW_ITEM_RECORD* LoopPlayWnd::entrySource() const
{
    if (_initNode != nullptr && _initNode->GetTreeNodeType() == TreeNodeType_ViewItem)
        return _initNode->GetViewItem();
    if (_handedToViewItem && _viewItemNode != nullptr)
        return _viewItemNode->GetViewItem();
    return nullptr;
}

// Takes pointer and count together so that they fit each other; with no record to read from, the
// present pair stays.
void LoopPlayWnd::reloadEntries()
{
    // Entries from the dialog that no record holds yet stay.
    if (_dialogEntriesPending)
        return;
    const QD_VIEW_ITEM_RECORD* item = entrySource();
    if (item == nullptr)
        return;
    _carouselItems = item->carouselItems;
    _itemCount = item->carouselCount;
}

void LoopPlayWnd::bringIndexIntoList()
{
    if (_currentIndex < 0 || _currentIndex >= _itemCount)
        _currentIndex = 0;
}

// The index must be in range already. A stored 0 gives 10 seconds, a stored 1 stays 1.
int LoopPlayWnd::dwellOf(int index) const
{
    const int seconds = _carouselItems[index].ShowTime;
    return seconds < 1 ? kDefaultDwellSeconds : seconds;
}

bool LoopPlayWnd::showSettingDlgToSet()
{
    LoopPlayWndSettingDlg dlg(nullptr);
    dlg.setWindowTitle(tr("Carousel setup"));
    reloadEntries();
    if (hasEntries())
        dlg.setCarouselItems(_carouselItems, _itemCount);
    // While this is set, safeDelete only hides the window and leaves the deletion to the code
    // below, since this call still needs the object.
    _inDialog = true;
    const int result = DialogService::current().run(dlg);
    _inDialog = false;
    // The cell removed the window while the dialog ran.
    if (_deletePending) {
        // safeDelete returned before its own stop, so it is made up for here; stopCarousel also
        // schedules the deletion.
        stopCarousel();
        return false;
    }
    if (result != QDialog::Accepted)
        return false;
    takeDialogEntries(dlg.carouselItems());
    return true;
}

// Copies the list into an array of the window's own, because the vector ends with the dialog. An
// empty list gives a null pointer and count 0 and is pending too, so that a reload doesn't bring
// the old entries back.
void LoopPlayWnd::takeDialogEntries(const std::vector<__tagQdCarouselItem>& entries)
{
    const int count = static_cast<int>(entries.size());
    std::unique_ptr<__tagQdCarouselItem[]> made;
    if (count > 0) {
        made = std::make_unique<__tagQdCarouselItem[]>(static_cast<size_t>(count));
        std::memcpy(made.get(), entries.data(), sizeof(__tagQdCarouselItem) * static_cast<size_t>(count));
    }
    // Only an array no record holds is the window's to free.
    _ownItems = std::move(made);
    _carouselItems = _ownItems.get();
    _itemCount = count;
    _handedToViewItem = false;
    _dialogEntriesPending = true;
}

// Chooses the array the record owns from now on: null for an empty list, the window's own array
// handed over without a copy, held itself when the entries already live there, or else a new copy.
// The caller frees held unless it gets held back.
__tagQdCarouselItem* LoopPlayWnd::arrayForRecord(__tagQdCarouselItem* held)
{
    if (!hasEntries()) {
        // The caller is about to free held, so the window must not keep pointing at it.
        if (_carouselItems == held) {
            _carouselItems = nullptr;
            _itemCount = 0;
        }
        return nullptr;
    }
    // After release _carouselItems still points at the array, but the record is now its owner and
    // _ownItems no longer frees it.
    if (_ownItems != nullptr && _ownItems.get() == _carouselItems)
        return _ownItems.release();
    if (_carouselItems == held)
        return held;
    // Entries of another record: this record gets a copy of its own.
    auto copy = std::make_unique<__tagQdCarouselItem[]>(static_cast<size_t>(_itemCount));
    std::memcpy(copy.get(), _carouselItems, sizeof(__tagQdCarouselItem) * static_cast<size_t>(_itemCount));
    _carouselItems = copy.get();
    return copy.release();
}

// ---------------------------------------------------------------------------
// Rotation

bool LoopPlayWnd::isTurning() const
{
    return _timer->isActive();
}

// An empty list or an index out of range is ignored and leaves _currentIndex unchanged. Callers
// reset _elapsedSeconds themselves.
void LoopPlayWnd::play(int index)
{
    if (!hasEntries() || index < 0 || index >= _itemCount)
        return;
    __tagQdCarouselItem& entry = _carouselItems[index];
    // One zeroed byte more than the field, so the text ends even when ChannelGuid fills its field
    // completely.
    char guid[sizeof(entry.ChannelGuid) + 1] = {};
    std::memcpy(guid, entry.ChannelGuid, sizeof(entry.ChannelGuid));
    _tile->startRealPlay(guid, static_cast<__enumQdStreamType>(entry.VideoStreamType));
    _currentIndex = index;
}

void LoopPlayWnd::startTimer()
{
    _timer->setInterval(tickInterval());
    _timer->start();
}

void LoopPlayWnd::startCarousel()
{
    reloadEntries();
    if (!hasEntries())
        return;
    // A stop keeps _currentIndex, so the carousel goes on with the entry it stopped at; the very
    // first start turns -1 into 0.
    bringIndexIntoList();
    play(_currentIndex);
    _elapsedSeconds = 0;
    startTimer();
    _paused = false;
}

void LoopPlayWnd::stopCarousel()
{
    // The timer first: no step runs while the tile's stop waits.
    _timer->stop();
    _elapsedSeconds = 0;
    // A second call while autoStop waits ends here, so autoStop isn't entered twice; the outer
    // call does the rest, the deletion included.
    if (_stopping)
        return;
    _stopping = true;
    _tile->autoStop();
    _stopping = false;
    _elapsedSeconds = 0;
    // deleteLater rather than delete, because callers such as autoStart still read members after
    // this returns.
    if (_deletePending)
        deleteLater();
}

void LoopPlayWnd::autoStart()
{
    stopCarousel();
    // The cell may have removed the window while the stop waited; it must not start again.
    if (_deletePending)
        return;
    if (state() == YQ::NormalState && tab() == YQ::RealPlayTab)
        startCarousel();
}

void LoopPlayWnd::onTimerTimeout()
{
    qDebug("onTimerTimeout()");
    reloadEntries();
    // The timer keeps running on an empty list, so a later tick picks up a list that has been
    // filled again.
    if (!hasEntries())
        return;
    if (_currentIndex < 0 || _currentIndex >= _itemCount) {
        // The list changed under the rotation: go on with its first entry.
        play(0);
        _elapsedSeconds = 0;
        return;
    }
    ++_elapsedSeconds;
    // A due step waits until the tile can stop: with a dwell of 10 and a tile that is busy at
    // ticks 10 and 11, the change comes at tick 12.
    if (_elapsedSeconds < dwellOf(_currentIndex) || !_tile->canStopNow())
        return;
    // The last entry wraps to the first; a single entry is started again each time.
    play((_currentIndex + 1) % _itemCount);
    _elapsedSeconds = 0;
}

void LoopPlayWnd::onToolBarBtnClicked(int btn)
{
    if (btn == LoopPlayWndMenu::SnapshotBtn) {
        _tile->snapshot();
        return;
    }
    if (btn == LoopPlayWndMenu::LoopBtn) {
        // A pause stops only the timer. The camera keeps playing and the count stays, so after 4
        // of 10 seconds a resume has 6 left.
        if (_paused) {
            startTimer();
            _paused = false;
        } else {
            _timer->stop();
            _paused = true;
        }
        return;
    }
    if (btn != LoopPlayWndMenu::PreviousBtn && btn != LoopPlayWndMenu::NextBtn)
        return;
    reloadEntries();
    if (_paused || !hasEntries())
        return;
    bringIndexIntoList();
    // Previous wraps as well: with 4 entries it goes from 0 to 3.
    if (btn == LoopPlayWndMenu::PreviousBtn)
        play(_currentIndex - 1 < 0 ? _itemCount - 1 : _currentIndex - 1);
    else
        play((_currentIndex + 1) % _itemCount);
    // The entry chosen by hand gets its full dwell time.
    _elapsedSeconds = 0;
}

void LoopPlayWnd::onMenuAboutToShow()
{
    _menu->updateMenu(this);
}

// ---------------------------------------------------------------------------
// Display

void LoopPlayWnd::updateInfoType()
{
    if (state() == YQ::SettingState) {
        showInfoType(InfoRealModeOnly);
        return;
    }
    // In states other than setting and normal the display stays as it was.
    if (state() != YQ::NormalState)
        return;
    if (tab() != YQ::RealPlayTab)
        showInfoType(InfoRealModeOnly);
    else
        showInfoType(hasEntries() ? InfoTile : InfoNoCamera);
}

void LoopPlayWnd::showInfoType(InfoType type)
{
    _infoType = type;
    if (type == InfoTile) {
        _infoLabel->hide();
        _tile->show();
        return;
    }
    _infoLabel->setText(type == InfoNoCamera ? tr("There is no camera for the carousel window")
                                             : tr("Carousel is only valid in real mode"));
    _infoLabel->show();
    _tile->hide();
}

void LoopPlayWnd::mousePressEvent(QMouseEvent* event)
{
    AutoHideSupportWidget::mousePressEvent(event);
}

void LoopPlayWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pen is 2 wide and centred on its line, so lines one pixel inside the edge stay within
    // the border that resizeEvent leaves free.
    painter.setPen(QPen(QBrush(QColor(34, 139, 34, 255)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int w = width();
    const int h = height();
    painter.drawLine(0, 1, w, 1);
    painter.drawLine(w - 1, 0, w - 1, h);
    painter.drawLine(w, h - 1, 0, h - 1);
    painter.drawLine(1, h, 1, 0);
}

void LoopPlayWnd::resizeEvent(QResizeEvent* event)
{
    // Label and tile share this rectangle, which is why showInfoType shows one and hides the
    // other. A window of 100 by 80 gives 96 by 76 at (2, 2).
    const QRect inner(2, 2, width() - 4, height() - 4);
    _infoLabel->setGeometry(inner);
    _tile->setGeometry(inner);
    AutoHideSupportWidget::resizeEvent(event);
}
