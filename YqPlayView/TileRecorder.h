// Local recording and snapshots of a video tile: the files (named through
// LocalMediaNames under the channel's folder of the settings' roots), the
// client SDK's start and stop of a recording of the tile's stream, the
// recording mark, and whether a recording cut by a lost stream starts again
// with the next one. The tile shows the messages this returns. GUI thread
// only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

class YQPLAYVIEW_EXPORT TileRecorder
{
    // The tile's texts, under the tile's name in the translations.
    Q_DECLARE_TR_FUNCTIONS(VideoWnd)

public:
    // Length of one recording file in seconds: the SDK reports its end and
    // the tile goes on in a new file.
    static constexpr int kFileSeconds = 1800;

    // boxParent: the widget a path that cannot be made is told over.
    explicit TileRecorder(QWidget* boxParent);

    bool isRecording() const { return _recording; }
    QString file() const { return _file; }

    // Starts recording the stream into a new file; false when no file could
    // be made or the SDK refused.
    bool start(int stream, const QString& channelName);
    // Stops the recording, renames its file after its stop time and fills
    // the message for the tile to show; false, still recording, when the SDK
    // refused the stop.
    bool stop(int stream, int reason, const QString& channelName, QStringList* message);
    // The stream went away under the recording: the mark goes, the file
    // keeps its start-time name.
    void forget();
    // A snapshot of the stream's picture into a new file; the message for
    // the tile to show, false when nothing was saved.
    bool snapshot(int stream, const QString& channelName, QStringList* message);

    // A recording cut by a lost live stream starts again once the stream
    // plays again.
    bool resumePending() const { return _resume; }
    void setResumePending(bool resume) { _resume = resume; }

private:
    // The text of a stop's message for its reason, "%1" the channel.
    static QString stopMessage(int reason, bool written);
    bool prepareMediaPath(bool snapshot, const QString& channelName, QString* path);
    void showPathBox(const QString& folder);

    QWidget* _boxParent = nullptr;
    bool _recording = false;
    QString _file;
    bool _resume = false;
};
