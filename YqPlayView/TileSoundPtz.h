// Sound and PTZ of a video tile: the speaker (the stream's sound through the
// client SDK) and the microphone marks, the PTZ commands sent for the
// tile's channel, and the command held down on the tile's own ring and zoom
// buttons, so that a bar sliding away under a held button still stops it.
// GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>

#include <QCoreApplication>
#include <QPoint>
#include <QString>

class QWidget;

class YQPLAYVIEW_EXPORT TileSoundPtz
{
    // The tile's texts, under the tile's name in the translations.
    Q_DECLARE_TR_FUNCTIONS(VideoWnd)

public:
    // A PTZ command's kind, as the tool bar's PTZ panel sends them.
    static constexpr int kPtzStart = 1;
    static constexpr int kPtzStop = 2;
    static constexpr int kPtzZoomIn = 7;
    static constexpr int kPtzZoomOut = 8;
    static constexpr int kRingButtons = 9;

    // tipOwner: the tile, over whose centre refusals are told.
    explicit TileSoundPtz(QWidget* tipOwner);

    bool isSpeakerOpen() const { return _speakerOpen; }
    bool isMicrophoneOpen() const { return _microphoneOpen; }
    // Each returns whether the mark changed.
    bool openSpeaker(int stream, const QString& channelName);
    bool closeSpeaker(int stream);
    bool openMicrophone(int stream);
    bool closeMicrophone(int stream);
    // The stream went away with its sound.
    void forgetSpeaker() { _speakerOpen = false; }

    // Sends a PTZ command for the channel when the user has the right.
    void ptzControl(const QD_PTZ_PARAM& param, int connection, QD_DEVICE_PARAM* devices, int deviceCount,
                    QD_CHANNEL_PARAM* channel);

    // The command of a button of the tile's ring (0 right, counter-
    // clockwise, 8 the centre), 0 for none.
    static int ringCommand(int button);
    // The command of the tile's zoom button 0 (in) or 1 (out).
    static int zoomCommand(int zoomType) { return zoomType == 0 ? kPtzZoomIn : kPtzZoomOut; }
    // The record of a press (kPtzStart) or release (kPtzStop) of one of the
    // tile's buttons; a release clears the held command only when it is the
    // held one.
    QD_PTZ_PARAM buttonCommand(int kind, int command);
    // The command held down on the tile's buttons, 0 for none.
    int heldCommand() const { return _heldCommand; }

    QPoint tipPoint() const;

private:
    QWidget* _tipOwner = nullptr;
    bool _speakerOpen = false;
    bool _microphoneOpen = false;
    int _heldCommand = 0;
};
