/*
 * Decides when a tile opens, stops and reopens its stream. The start methods look up the channel
 * and end in open(), which copies the request to the session's worker; onOpened() later takes the
 * result and replays the events held meanwhile. From then on onEvent() drives the tile: a start
 * marks it playing, and an end goes through stopAll() and, for live play, a reconnect. The parts
 * are shared with the tile, so the order of reading, stopping and showing a text matters in most
 * methods.
 */
#include "TileStreamState.h"

#include "TileChannel.h"
#include "TileFisheye.h"
#include "TilePlayback.h"
#include "TileReconnect.h"
#include "TileRecorder.h"
#include "TileSession.h"
#include "TileSoundPtz.h"
#include "TileStreamTarget.h"

#include <QdRightHelper.h>
#include <qd/QdEvents.h>

#include <QTimer>

void TileStreamState::startRealPlay(char* channelGuid, __enumQdStreamType type)
{
    if (!_tile.isLiveTab() || !_tile.isNormalState())
        return;
    if (!_tile.isAllStop()) {
        // While the worker's result is outstanding or a stop is under way there is nothing that
        // can be closed yet, so the request is dropped.
        if (!_parts.session.canStopNow() || _tile.isBreaking())
            return;
        // The argument true also drops a pending recording resume, so a recording cut on the old
        // channel does not start again on the new one.
        stopAll(true);
    }
    TileChannel& channel = _parts.channel;
    if (!_tile.lookUpChannel(channelGuid, channel.readConnectDirectly())) {
        _tile.showInfoText(TileStatusText::InfoDeviceError);
        _tile.updateTitleBar();
        return;
    }
    _tile.updateTitleBar();
    // Set after the look-up and before open(), which copies the channel record for the worker.
    channel.channel().streamType = type;
    open();
}

void TileStreamState::startPlayBack(char* channelGuid, unsigned int startTime)
{
    // Unlike live play, a running stream is not stopped here: the tile has to be stopped already.
    if (!_tile.isPlayBackTab() || !_tile.isNormalState() || !_tile.isAllStop())
        return;
    if (!_tile.lookUpChannel(channelGuid, _parts.channel.readConnectDirectly())) {
        _tile.showInfoText(TileStatusText::InfoDeviceError);
        return;
    }
    _tile.setPlayBackStartTime(startTime);
    open();
}

void TileStreamState::autoStart()
{
    TileChannel& channel = _parts.channel;
    if (_tile.isBreaking() || _tile.isDeletePending() || !_tile.hasInitNode() || !channel.isFound())
        return;
    // A stop made by the user wins over the automatic start.
    if (_tile.isUserStop())
        return;
    if (!_tile.isAllStop()) {
        // The tile may have become due for deletion during this stop, so that is asked again
        // before going on.
        _tile.autoStop();
        if (_tile.isDeletePending())
            return;
    }
    if (!_tile.lookUpInitNode()) {
        _tile.showInfoText(TileStatusText::InfoDeviceError);
        return;
    }
    // Only the live tab opens by itself; on the playback tab the method ends with the look-up.
    if (_tile.isNormalState() && _tile.isLiveTab()) {
        channel.channel().streamType = static_cast<__enumQdStreamType>(_tile.defaultStreamType());
        open();
    }
}

void TileStreamState::open()
{
    if (_tile.isBreaking()) {
        qDebug("connectDevice()--------- wait to stop");
        return;
    }
    TileChannel& channel = _parts.channel;
    if (_tile.isDeletePending() || !channel.isFound())
        return;
    if (!_tile.isAllStop()) {
        qWarning("connectDevice(): the tile is not stopped");
        return;
    }
    // Checked before the connecting text and before the worker starts, so a refusal leaves its own
    // text standing and costs no connection.
    if (!hasRights())
        return;
    _tile.showInfoText(TileStatusText::InfoConnecting);
    TilePlayback& playBack = _parts.playBack;
    if (!_tile.isLivePlay())
        playBack.newPlayId();
    TileSession::Request request;
    request.playBack = !_tile.isLivePlay();
    request.fisheye = _tile.isFisheye();
    // Copies, because the worker reads them while the tile may change its own. The piece travels
    // along since the playback parameters may point to it; TileSession::runOpening turns the
    // pointer to the copy.
    request.channel = channel.channel();
    request.playBackParam = playBack.param();
    request.piece = playBack.piece();
    // True means no more than that the worker has started; whether the connection and login
    // succeeded is told in onOpened().
    if (!_parts.session.open(channel.devices(), channel.deviceCount(), request))
        _tile.showInfoText(TileStatusText::InfoConnectionFailed);
}

bool TileStreamState::hasRights()
{
    const TileChannel& channel = _parts.channel;
    // Two levels are asked, first the general right to view and then the right on this channel.
    // The first one missing chooses the text.
    if (_tile.isLivePlay()) {
        if (!QdRightHelper::haveRight(YQ::ViewLive)) {
            _tile.showInfoText(TileStatusText::InfoNoRealPlayRight);
            return false;
        }
        if (!channel.hasRight(YQ::VideoLive)) {
            _tile.showInfoText(TileStatusText::InfoNoChannelRealPlayRight);
            return false;
        }
        return true;
    }
    if (!QdRightHelper::haveRight(YQ::ViewBrowse)) {
        _tile.showInfoText(TileStatusText::InfoNoPlayBackRight);
        return false;
    }
    if (!channel.hasRight(YQ::VideoBrowse)) {
        _tile.showInfoText(TileStatusText::InfoNoChannelPlayBackRight);
        return false;
    }
    return true;
}

void TileStreamState::onOpened()
{
    TileSession& session = _parts.session;
    // Comes before every return below: it takes over the handles and ends the holding of events.
    // Without it a later stop would find nothing to close.
    const TileSession::Result result = session.takeResult();
    _tile.endStopWait();
    // A running automatic stop closes what the worker opened.
    if (_tile.isBreaking())
        return;
    if (!result.connected) {
        _tile.showInfoText(TileStatusText::InfoConnectionFailed);
        return;
    }
    // A failed login ends a playback with a text. For live play it is posted as StartFailed, the
    // event that onEnded() answers with a stop and a reconnect.
    if (!result.loggedIn) {
        if (!_tile.isLivePlay())
            _tile.showInfoText(TileStatusText::InfoLoginFailed);
        else
            _tile.postStreamEvent(qd::stream_event::StartFailed);
        return;
    }
    // Without a stream the tile keeps "Login device OK" and its connection
    // until the next stop.
    for (int event : result.events) {
        // What follows an end concerns the stream that ended.
        if (session.streamHandle() < 0 && session.connectHandle() < 0)
            break;
        // With Started, Closed, Reconnecting held, the first marks the tile playing, the second
        // closes both handles and the third is left out.
        onEvent(event);
    }
}

void TileStreamState::onOpeningStep(int infoType)
{
    // The steps are queued, so one may arrive after the worker's result was taken; its text would
    // then cover a newer one.
    if (_tile.isBreaking() || _parts.session.isConnectFinished())
        return;
    _tile.showInfoText(static_cast<TileStatusText::InfoType>(infoType));
}

void TileStreamState::onEvent(int eventType)
{
    // Must come first: while the worker's result is outstanding the session has no stream handle
    // yet that a handler could act on.
    if (_parts.session.holdWhileConnecting(eventType))
        return;
    if (_tile.isAllStop())
        return;
    switch (eventType) {
    case qd::stream_event::Closed:
    case qd::stream_event::StartFailed:
        onEnded(eventType == qd::stream_event::Closed);
        return;
    case qd::stream_event::Reconnecting:
        _tile.showInfoText(TileStatusText::InfoReconnecting);
        return;
    case qd::stream_event::ReconnectFailed:
        _tile.showInfoText(TileStatusText::InfoReconnectFailed);
        return;
    case qd::stream_event::Started:
        onStarted();
        return;
    case qd::stream_event::NoData:
        _parts.session.setNoData();
        _tile.showInfoText(TileStatusText::InfoNoVideoData);
        return;
    case qd::stream_event::NoVideo:
        // The stop comes before the text, and without its own text, so that the reason stays on
        // the tile. Neither this case nor the disabled channel asks for a reconnect.
        stopAll(false);
        _tile.showInfoText(TileStatusText::InfoNoVideo);
        return;
    case qd::stream_event::ChannelDisabled:
        stopAll(false);
        _tile.showInfoText(TileStatusText::InfoChannelDisabled);
        return;
    case qd::stream_event::RecordWriteError:
        _tile.stopLocalRecord(qd::stream_event::RecordWriteError);
        return;
    case qd::stream_event::RecordLengthReached:
        // The old file is finished before the new one begins, as TileRecorder keeps one path at a
        // time. A recording of 4000 s gives two files of 1800 s and one of 400 s.
        _tile.stopLocalRecord(qd::stream_event::RecordLengthReached);
        _tile.startLocalRecord();
        return;
    default:
        return;
    }
}

void TileStreamState::onEnded(bool closed)
{
    TileSession& session = _parts.session;
    // Only the failure of what the tile holds: a late word of a stream
    // already closed (its end told twice) takes the usual 20 s.
    const bool neverPlayed = !_tile.isPlaying() && (session.streamHandle() >= 0 || session.connectHandle() >= 0);
    // Noted before the stop below, which clears the recording mark this depends on.
    if (_tile.isLivePlay() && !_tile.isPreviewTile() && _parts.recorder.isRecording())
        _parts.recorder.setResumePending(true);
    // Clears the playing mark and both handles, so neverPlayed has to be worked out above. The
    // argument false keeps the resume mark just set.
    stopAll(false);
    _tile.showInfoText(closed ? TileStatusText::InfoStreamClosed : TileStatusText::InfoStreamStartFailed);
    // A playback stays stopped after its end; only live play tries again.
    if (!_tile.isLivePlay())
        return;
    _tile.reconnect(_parts.reconnect.delayAfterFailure(neverPlayed));
}

void TileStreamState::onStarted()
{
    if (!_tile.isLivePlay()) {
        // Sent every 20000 ms, for playback outside preview tiles; stopAll() ends it.
        if (!_tile.isPreviewTile())
            _parts.session.heartbeatTimer()->start(TileSession::kHeartbeatMs);
        _tile.synchronizePlay();
    } else {
        if (_parts.reconnect.isActive())
            _parts.reconnect.stop();
        if (_parts.recorder.resumePending()) {
            // The resume mark is cleared whether or not the recording could start, so one cut
            // leads to one attempt.
            _tile.startLocalRecord();
            _parts.recorder.setResumePending(false);
        }
    }
    _parts.reconnect.played();
    _tile.setPlaying(true);
    _tile.showInfoText(TileStatusText::InfoStreamStartOk);
}

void TileStreamState::stopAll(bool showStopText)
{
    TileRecorder& recorder = _parts.recorder;
    TileSoundPtz& sound = _parts.sound;
    // Done while the stream handle still exists, because the SDK stops a recording by its stream.
    // The reason -1 is no event and leads to the ordinary saved message.
    if (recorder.isRecording())
        _tile.stopLocalRecord(-1);
    if (sound.isSpeakerOpen())
        _tile.closeSpeaker();
    if (sound.isMicrophoneOpen())
        _tile.closeMicrophone();
    // A waiting reconnect is dropped too; onEnded() asks for a new one after this call.
    _parts.reconnect.stop();
    _parts.session.heartbeatTimer()->stop();
    _parts.session.closeStreamAndConnection();
    // With the stream gone nothing records or sounds any more, whatever the
    // SDK answered to the stop calls; a flag left set would keep the tile
    // from ever counting as stopped.
    if (recorder.isRecording()) {
        qWarning("stopAll(): the recording ended with its stream; its file keeps the start-time name");
        recorder.forget();
        _tile.updateTitleBar();
    }
    if (sound.isSpeakerOpen()) {
        qWarning("stopAll(): the sound ended with its stream");
        sound.forgetSpeaker();
        _tile.updateTitleBar();
    }
    // Only a stop that shows its text gives up the resume. After a lost stream the mark has to
    // last until onStarted() reads it.
    if (showStopText)
        recorder.setResumePending(false);
    _parts.session.resetPlayingTime();
    _tile.setPlaying(false);
    _parts.fisheye.reset();
    // Shown last, so that no step of the stop replaces it.
    if (showStopText)
        _tile.showInfoText(TileStatusText::InfoStop);
    qDebug("stopAll()");
}
