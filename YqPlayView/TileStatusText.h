// The texts a video tile shows over its picture for the state of its
// connection and stream. Pure; any thread.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QCoreApplication>
#include <QString>

class YQPLAYVIEW_EXPORT TileStatusText
{
    // The tile's texts, under the tile's name in the translations.
    Q_DECLARE_TR_FUNCTIONS(VideoWnd)

public:
    // The overlay texts; the numbers are fixed.
    enum InfoType {
        InfoNotStart = 0,
        InfoStop = 1,
        InfoConnecting = 2,
        InfoConnectionTerminated = 3,
        InfoConnectionSuccess = 4,
        InfoConnectionFailed = 5,
        InfoReconnecting = 6,
        InfoReconnectFailed = 7,
        InfoLoginOk = 8,
        InfoLoginFailed = 9,
        InfoDeviceError = 10,
        InfoStreamStarting = 11,
        InfoStreamStartOk = 12,
        InfoStreamStartFailed = 13,
        InfoStreamClosed = 14,
        InfoNoRealPlayRight = 15,
        InfoNoPlayBackRight = 16,
        InfoNoChannelRealPlayRight = 17,
        InfoNoChannelPlayBackRight = 18,
        InfoChannelDisabled = 19,
        InfoNoVideoData = 20,
        InfoNoVideo = 21,
    };

    // realPlay: the live stream's texts, else the playback's; address: the
    // device the tile connects to, for the texts that name it.
    static QString text(InfoType type, bool realPlay, const QString& address);
};
