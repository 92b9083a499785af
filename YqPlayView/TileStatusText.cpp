/*
 * Maps a tile state to its overlay text. The address appears in the connecting, connection failed
 * and reconnect texts, and realPlay picks between the live and playback wording of the stream
 * texts.
 */
#include "TileStatusText.h"

QString TileStatusText::text(InfoType type, bool realPlay, const QString& address)
{
    switch (type) {
    case InfoNotStart:
        return tr("Not Start");
    case InfoStop:
        return tr("Stop");
    case InfoConnecting:
        // The address is joined on outside tr(), so the translated phrase stays the same for every
        // device.
        return tr("Connecting ") + QString("(%1)...").arg(address);
    case InfoConnectionTerminated:
        return tr("Connection terminated");
    case InfoConnectionSuccess:
        return tr("Connection success");
    case InfoConnectionFailed:
        return tr("Connection failed") + QString("(%1)").arg(address);
    case InfoReconnecting:
        return tr("Trying to Reconnect ") + QString("(%1)...").arg(address);
    case InfoReconnectFailed:
        return tr("Reconnect failed") + QString("(%1)...").arg(address);
    case InfoLoginOk:
        return tr("Login device OK");
    case InfoLoginFailed:
        return tr("Login device failed");
    case InfoDeviceError:
        return tr("Device error");
    case InfoStreamStarting:
        return realPlay ? tr("Real-Play stream starting...") : tr("Play-Back stream starting...");
    case InfoStreamStartOk:
        // A fixed word that does not go through the translations, unlike the other texts here.
        return QStringLiteral("StreamStartOK");
    case InfoStreamStartFailed:
        return realPlay ? tr("Real-Play stream start failed") : tr("Play-Back stream start failed");
    case InfoStreamClosed:
        return realPlay ? tr("Real-Play stream closed") : tr("Play-Back stream closed");
    case InfoNoRealPlayRight:
        return tr("Can not start real-play,no right");
    case InfoNoPlayBackRight:
        return tr("Can not start play-back,no right");
    case InfoNoChannelRealPlayRight:
        return tr("Can not start real-play on this channel,no right");
    case InfoNoChannelPlayBackRight:
        return tr("Can not start play-back on this channel,no right");
    case InfoChannelDisabled:
        return tr("Channel disable");
    case InfoNoVideoData:
        return tr("No video data");
    case InfoNoVideo:
        return tr("No video");
    }
    // Reached by a number outside the enum, which is possible because
    // TileStreamState::onOpeningStep casts a plain int; the tile then gets an empty text. A new
    // state needs its own case above.
    return QString();
}
