/*
 * Turns action numbers, page commands and notifications into calls on the tile. Menu and tool bar
 * actions come in through run, which handles two itself and looks the others up in a table;
 * notifications come in through notify, which casts the untyped data by kind and passes it on.
 * Nothing is remembered here between calls: the toggles and the zoom action ask the tile for its
 * present state first, so the tile stays the one holder of it.
 */
#include "TileActions.h"

#include "TilePlayback.h"
#include "VideoWndActionType.h"

#include <PlayController.h>
#include <qd/QdClientSDK.h>

#include <QDateTime>
#include <QWhatsThis>

#include <utility>

namespace {

using Call = void (*)(TileActionTarget&);

void toggleIndependentPlay(TileActionTarget& tile)
{
    if (tile.isIndependentPlay())
        tile.quitIndependentPlay();
    else
        tile.enterIndependentPlay();
}

void toggleUserStop(TileActionTarget& tile)
{
    if (tile.isUserStop())
        tile.quitUserStop();
    else
        tile.enterUserStop();
}

void toggleSpeaker(TileActionTarget& tile)
{
    if (tile.isSpeakerOpen())
        tile.closeSpeaker();
    else
        tile.openSpeaker();
}

void toggleMicrophone(TileActionTarget& tile)
{
    if (tile.isMicrophoneOpen())
        tile.closeMicrophone();
    else
        tile.openMicrophone();
}

// A tile without a controller of its own ignores the next-frame and forward actions.
void ownControl(TileActionTarget& tile, YQ::PlayControlType type)
{
    if (PlayController* controller = tile.ownPlayController())
        controller->setPlayControlType(type, false);
}

// The actions answered by one call each; local recording and digital zoom
// need more than the target and are handled by TileActions itself.
const std::pair<int, Call> kCalls[] = {
    {IndependentPlayAction, toggleIndependentPlay},
    {UserStopAction, toggleUserStop},
    {SnapshotAction, [](TileActionTarget& tile) { tile.snapshot(); }},
    {SpeakerAction, toggleSpeaker},
    {MicrophoneAction, toggleMicrophone},
    // Main and sub stream pause before reconnecting; the third does not.
    {MainStreamAction, [](TileActionTarget& tile) { tile.switchStream(QD_STREAM_MAIN, true); }},
    {SubStreamAction, [](TileActionTarget& tile) { tile.switchStream(QD_STREAM_SUB, true); }},
    {ThirdStreamAction, [](TileActionTarget& tile) { tile.switchStream(QD_STREAM_THIRD, false); }},
    {FisheyeAction, [](TileActionTarget& tile) { tile.setFisheyeMode(0, 1); }},
    {SingleExpansionAction, [](TileActionTarget& tile) { tile.setFisheyeMode(1, 1); }},
    {DoubleExpansionAction, [](TileActionTarget& tile) { tile.setFisheyeMode(2, 2); }},
    {FourExpansionAction, [](TileActionTarget& tile) { tile.setFisheyeMode(3, 4); }},
    {PanoramicSingleExpansionAction, [](TileActionTarget& tile) { tile.setFisheyeMode(4, 1); }},
    {WallMountedAction, [](TileActionTarget& tile) { tile.setFisheyeMode(7, 1); }},
    {NextFrameAction, [](TileActionTarget& tile) { ownControl(tile, YQ::PlayControlNextFrame); }},
    {ForwardAction, [](TileActionTarget& tile) { ownControl(tile, YQ::PlayControlForward); }},
};

// Epoch seconds as local time, for the log line in timeNotify.
QString timeText(unsigned int seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd HH:mm:ss");
}

} // namespace

void TileActions::run(int actionType)
{
    if (actionType == LocalRecordAction) {
        localRecord();
        return;
    }
    if (actionType == DigitalZoomAction) {
        // The scale is picked from the mode before it is flipped: an unzoomed tile goes to 2.0
        // about its centre and then into zoom mode, a zoomed one back to 1.0 and out of it.
        _tile.setDisplayRect(_tile.isZoomMode() ? 1.0 : 2.0, centre());
        _tile.setZoomMode(!_tile.isZoomMode());
        return;
    }
    for (const auto& entry : kCalls) {
        if (entry.first == actionType) {
            entry.second(_tile);
            return;
        }
    }
}

void TileActions::localRecord()
{
    // The right is asked before the state, so without it neither a start nor a stop gets through
    // and only the tip shows, 20 left of and 40 above the tile's tip point.
    if (!_tile.mayRecordLocally()) {
        QWhatsThis::showText(_tile.tipPoint() - QPoint(20, 40), tr("Can not start local record on this channel,no right"));
        return;
    }
    if (_tile.isLocalRecording())
        _tile.stopLocalRecord(-1);
    else
        _tile.startLocalRecord();
}

// Whole pixels within the play widget, so a size of 705 by 577 gives 352, 288.
QPoint TileActions::centre() const
{
    return QPoint(_tile.playWidgetW() / 2, _tile.playWidgetH() / 2);
}

void TileActions::displayScale(int value)
{
    switch (value) {
    case 0:
        _tile.setStreach(false);
        return;
    case 1:
        _tile.setStreach(true);
        return;
    case 2:
    case 3:
    case 4:
        // The scale is one less than the command's value: 3 gives 2.0 and turns zoom mode on, 2
        // gives 1.0 and turns it off.
        _tile.setDisplayRect(value - 1.0, centre());
        _tile.setZoomMode(value != 2);
        return;
    default:
        return;
    }
}

// The tile decides first whether it takes the notification, and has to refuse a null one, since
// the fields are read straight after. What data points to depends on type alone, so a sender must
// pair the two exactly as the casts below expect.
void TileActions::notify(const YQ::_NOTIFY_PARAM* notification)
{
    if (!_tile.canAcceptNotify(notification))
        return;
    const void* data = notification->data;
    switch (notification->type) {
    case YQ::NotifyPtz: {
        const auto* ptz = static_cast<const QD_PTZ_PARAM*>(data);
        if (ptz == nullptr)
            return;
        if (_tile.isFisheye())
            _tile.fisheyePtzControl(ptz);
        else
            _tile.ptzControl(ptz);
        return;
    }
    case YQ::NotifyToolBarCommand:
        if (data != nullptr)
            toolBarCommand(*static_cast<const YQ::_TOOLBAR_COMMAND*>(data));
        return;
    case YQ::NotifyPlayControl: {
        const auto* type = static_cast<const int*>(data);
        // The number is checked against the first and last enumerators before the cast, so a
        // control added outside that span is dropped until the bounds move.
        if (type != nullptr && *type >= YQ::PlayControlNone && *type <= YQ::PlayControlNextFrame)
            _tile.playControl(static_cast<YQ::PlayControlType>(*type));
        return;
    }
    case YQ::NotifyPlaySpeed: {
        const auto* speed = static_cast<const int*>(data);
        if (speed != nullptr && *speed >= YQ::PlaySpeed1_8 && *speed <= YQ::PlaySpeed16_1)
            _tile.speedTo(static_cast<YQ::PlaySpeed>(*speed));
        return;
    }
    case YQ::NotifyPlayTime:
    case YQ::NotifySeekTime:
        timeNotify(notification->type, static_cast<const QDateTime*>(data));
        return;
    case YQ::NotifyRecordDataChanged:
        // A tile that is already stopped is left as it is.
        if (!_tile.isAllStop())
            _tile.autoStop();
        return;
    default:
        return;
    }
}

// A command not listed is ignored; the value counts for the scale command alone.
void TileActions::toolBarCommand(const YQ::_TOOLBAR_COMMAND& command)
{
    if (command.command == YQ::SnapshotCommand)
        _tile.snapshot();
    else if (command.command == YQ::StopAllCommand)
        _tile.enterUserStop();
    else if (command.command == YQ::StartAllCommand)
        _tile.quitUserStop();
    else if (command.command == YQ::ScaleCommand)
        displayScale(command.value);
}

// A time that secondsOf can't turn into seconds is dropped. A play time goes to seekPlaying
// whatever the tile's state, a seek time only while the tile plays; a tile neither playing nor
// fully stopped ignores a seek.
void TileActions::timeNotify(int type, const QDateTime* time)
{
    unsigned int seconds = 0;
    if (time == nullptr || !TilePlayback::secondsOf(*time, &seconds))
        return;
    qDebug("video wnd ,setPosition() %s", qPrintable(timeText(seconds)));
    // A seek of a stopped tile opens the playback there.
    if (type == YQ::NotifyPlayTime || _tile.isPlaying()) {
        _tile.seekPlaying(seconds);
    } else if (_tile.isAllStop()) {
        // The start time is set before connecting, so that it is in place when the playback opens.
        _tile.setPlayBackStartTime(seconds);
        _tile.connectDevice();
    }
}
