/*
 * Keeps the playback state and announces changes to it through playControlTypeChanged. Requests
 * enter by setPlayControlType, which picks a transition from the current state; each transition
 * checks its own precondition and otherwise does nothing. change() stores the new state before
 * emitting, so directly connected slots already see it.
 */
#include "PlayController.h"

PlayController::PlayController(QObject* parent) : QObject(parent)
{
}

PlayController::~PlayController() = default;

void PlayController::change(YQ::PlayControlType type)
{
    _type = type;
    emit playControlTypeChanged(type);
}

void PlayController::stop()
{
    if (!isNotStart())
        change(YQ::PlayControlStop);
}

void PlayController::pause()
{
    if (!isPlaying())
        return;
    // Only a playing state gets here, so the saved value is always a direction.
    _typeBeforePause = _type;
    change(YQ::PlayControlPause);
}

void PlayController::resume()
{
    if (!isPause())
        return;
    // Saved and cleared before change() emits, since a slot may pause again at once and write the
    // field anew.
    const YQ::PlayControlType resumed = _typeBeforePause;
    _typeBeforePause = YQ::PlayControlNone;
    change(resumed);
}

void PlayController::playBack()
{
    if (isNotStart())
        change(YQ::PlayControlBackward);
}

void PlayController::playForward()
{
    if (isNotStart())
        change(YQ::PlayControlForward);
}

void PlayController::preImage()
{
    // Emits the step without storing it, so the state stays paused and further steps are accepted.
    if (isPause())
        emit playControlTypeChanged(YQ::PlayControlPreviousFrame);
}

void PlayController::nextImage()
{
    if (isPause())
        emit playControlTypeChanged(YQ::PlayControlNextFrame);
}

void PlayController::setPlayControlType(YQ::PlayControlType type, bool isDragPlay)
{
    if ((type == YQ::PlayControlStop || type == YQ::PlayControlResume) && isDragPlay)
        qWarning("PlayController::setPlayControlType(): request %d cannot come from a drag", static_cast<int>(type));
    switch (type) {
    case YQ::PlayControlStop:
        stop();
        break;
    case YQ::PlayControlPause:
        pause();
        break;
    case YQ::PlayControlBackward:
        // The request works as a toggle: Backward starts, a second one pauses, a third resumes.
        // From a drag, the second leaves playback running. During forward play it does nothing.
        if (isNotStart())
            playBack();
        else if (isPlayingBack() && !isDragPlay)
            pause();
        else if (isPause())
            resume();
        break;
    case YQ::PlayControlForward:
        if (isNotStart())
            playForward();
        else if (isPlayingForward() && !isDragPlay)
            pause();
        else if (isPause())
            resume();
        break;
    case YQ::PlayControlResume:
        resume();
        break;
    case YQ::PlayControlPreviousFrame:
        // Stepping needs a paused state, so running playback is paused first and listeners receive
        // Pause, then PreviousFrame. When stopped, neither call acts.
        pause();
        preImage();
        break;
    case YQ::PlayControlNextFrame:
        pause();
        nextImage();
        break;
    default:
        qWarning("PlayController::setPlayControlType(): no request %d", static_cast<int>(type));
        break;
    }
}

bool PlayController::isNotStart() const
{
    return _type == YQ::PlayControlNone || _type == YQ::PlayControlStop;
}

bool PlayController::isPlayingBack() const
{
    return _type == YQ::PlayControlBackward;
}

bool PlayController::isPlayingForward() const
{
    return _type == YQ::PlayControlForward;
}

bool PlayController::isPause() const
{
    return _type == YQ::PlayControlPause;
}

bool PlayController::isPlaying() const
{
    return isPlayingBack() || isPlayingForward();
}

void PlayController::setPlaySpeed(YQ::PlaySpeed speed)
{
    _speed = speed;
}

void PlayController::setPlayTime(const QDateTime& time)
{
    _playTime = time;
}

void PlayController::setPlaybackMode(__enumQdSearchMode mode)
{
    _playbackMode = mode;
}
