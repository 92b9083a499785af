/*
 * Keeps the sound, microphone and held-button marks of a tile and sends its PTZ commands. The
 * speaker's mark follows what the SDK answers, while the microphone's needs no more than a valid
 * stream. A press or release becomes a record in buttonCommand(), and ptzControl() checks the
 * user's right before it sends such a record.
 */
#include "TileSoundPtz.h"

#include <QdRightHelper.h>
#include <qd/QdClientSDK.h>

#include <QWhatsThis>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The PTZ command of each button of the ring, as the tool bar's ring sends.
constexpr int kRingCommands[TileSoundPtz::kRingButtons] = {16, 18, 13, 17, 15, 19, 14, 20, 0};

} // namespace

TileSoundPtz::TileSoundPtz(QWidget* tipOwner) : _tipOwner(tipOwner) {}

QPoint TileSoundPtz::tipPoint() const
{
    return _tipOwner->mapToGlobal(_tipOwner->geometry().center());
}

bool TileSoundPtz::openSpeaker(int stream, const QString& channelName)
{
    if (stream < 0)
        return false;
    if (QdSdkOpenSound(stream) < 0) {
        // Once the stream shows its picture, the player refuses the sound
        // only where no sound server takes it; before that it has no
        // display to open it on, and a later press opens it.
        int width = 0;
        int height = 0;
        if (QdSdkGetVideoSize(stream, &width, &height) >= 0 && width > 0) {
            QWhatsThis::showText(tipPoint(), tr("No sound: no sound server is running"), _tipOwner);
            qWarning("channel:%s, the sound cannot be opened", qPrintable(channelName));
        }
        return false;
    }
    _speakerOpen = true;
    return true;
}

bool TileSoundPtz::closeSpeaker(int stream)
{
    // After a refusal the mark stays set; TileStreamState::stopAll clears it with forgetSpeaker()
    // once the stream is closed.
    if (stream < 0 || QdSdkCloseSound(stream) < 0)
        return false;
    _speakerOpen = false;
    return true;
}

bool TileSoundPtz::openMicrophone(int stream)
{
    if (stream < 0)
        return false;
    _microphoneOpen = true;
    return true;
}

bool TileSoundPtz::closeMicrophone(int stream)
{
    if (stream < 0)
        return false;
    _microphoneOpen = false;
    return true;
}

void TileSoundPtz::ptzControl(const QD_PTZ_PARAM& param, int connection, QD_DEVICE_PARAM* devices, int deviceCount,
                              QD_CHANNEL_PARAM* channel)
{
    // Room for 48 characters and the terminator, which the zeroed array provides; a longer text is
    // cut to 48.
    char guid[49] = {};
    const std::string text = qd::readText(channel->guid);
    std::memcpy(guid, text.data(), std::min(text.size(), sizeof(guid) - 1));
    if (!QdRightHelper::haveRight(guid, YQ::Ptz)) {
        QWhatsThis::showText(tipPoint(), tr("Can not do PTZ control on this channel,no right"));
        return;
    }
    // The SDK takes a pointer to a record it may write to, so it gets a copy of the caller's
    // constant one.
    QD_PTZ_PARAM command = param;
    const int ret = QdSdkPtzControl(connection, devices, deviceCount, channel, &command);
    qDebug("channel:%s,ptz Control. ret:%d", qd::readText(channel->name).c_str(), ret);
}

int TileSoundPtz::ringCommand(int button)
{
    // Button 0 gives 16 and button 2 gives 13. The centre, button 8, gives 0 just like a number
    // outside the ring.
    if (button < 0 || button >= kRingButtons)
        return 0;
    return kRingCommands[button];
}

QD_PTZ_PARAM TileSoundPtz::buttonCommand(int kind, int command)
{
    // Press 16, press 18, release 16: the held command stays 18, because the release does not
    // match it. Releasing 18 then sets it to 0.
    if (kind == kPtzStart)
        _heldCommand = command;
    else if (command == _heldCommand)
        _heldCommand = 0;
    QD_PTZ_PARAM ptz;
    // The fields not set below go out as zero.
    std::memset(&ptz, 0, sizeof ptz);
    ptz.kind = kind;
    ptz.command = command;
    return ptz;
}
