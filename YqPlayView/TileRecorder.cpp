/*
 * Names a media file under the channel's folder, makes that folder and has the client SDK write a
 * recording or a snapshot into the file. A recording spans two calls: start() sets the mark and
 * keeps the path, and stop() needs that path to rename the file and build the message. A snapshot
 * uses the same path preparation but leaves the recording state alone.
 */
#include "TileRecorder.h"

#include "ChannelFolder.h"
#include "LocalMediaNames.h"

#include <ClientParams.h>
#include <DialogService.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cstring>

TileRecorder::TileRecorder(QWidget* boxParent) : _boxParent(boxParent) {}

void TileRecorder::showPathBox(const QString& folder)
{
    DialogMessage box = DialogMessage::withRoles(QMessageBox::Information, tr("Information"),
                                                 tr("Can't create this path") + " \"" + folder + "\"",
                                                 {{tr("Ok"), QMessageBox::AcceptRole}});
    box.plainText = true;
    DialogService::current().ask(_boxParent, box);
}

bool TileRecorder::prepareMediaPath(bool snapshot, const QString& channelName, QString* path)
{
    const ClientParams params;
    const QString root = snapshot ? params.snapshotFolder() : params.localRecordFolder();
    const QString folder = ChannelFolder::path(root, channelName);
    const QString file = LocalMediaNames::freePath(folder, QDateTime::currentDateTime(),
                                                   snapshot ? QStringLiteral(".jpg") : QStringLiteral(".mov"));
    // The SDK's path field holds 1023 bytes: a longer path would be cut
    // into another file's name.
    if (!ChannelFolder::fitsLocalPath(file) || !QDir().mkpath(folder)) {
        // The box names the folder even when the length of the file's path was the obstacle.
        showPathBox(folder);
        return false;
    }
    *path = file;
    return true;
}

bool TileRecorder::start(int stream, const QString& channelName)
{
    if (stream < 0)
        return false;
    QString path;
    if (!prepareMediaPath(false, channelName, &path))
        return false;
    QD_EXPORT_RECORD_PARAM request;
    // The zero fill also ends the path: the copy below brings the encoded bytes without a
    // terminator, and the length check in prepareMediaPath keeps them within the field.
    qd::zeroFill(request);
    const QByteArray local = QFile::encodeName(path);
    std::memcpy(request.path, local.constData(), static_cast<size_t>(local.size()));
    request.fileType = 3;
    // 1800 s is half an hour. At the length-reached event TileStreamState::onEvent stops this file
    // and starts the next.
    request.recordValue = kFileSeconds;
    const int ret = QdSdkStartRecord(stream, &request);
    qDebug("startLocalRecord(),ret:%d", ret);
    if (ret < 0)
        return false;
    _recording = true;
    _file = path;
    return true;
}

bool TileRecorder::stop(int stream, int reason, const QString& channelName, QStringList* message)
{
    if (stream < 0)
        return false;
    // A refused stop leaves the mark and the path as they were, so the stop can be tried again; if
    // the stream goes away first, TileStreamState::stopAll clears the mark through forget().
    if (QdSdkStopRecord(stream, reason) < 0) {
        qWarning("stopLocalRecord(): the client SDK refused to stop the recording");
        return false;
    }
    const QString started = _file;
    const QString finished = LocalMediaNames::finishedRecordPath(started, QDateTime::currentDateTime());
    // Holds whichever name the file really has, so that the existence check and the message below
    // look at the right one after a failed rename.
    QString saved = started;
    if (QFile::rename(started, finished))
        saved = finished;
    else
        qWarning("stopLocalRecord(): the recording keeps its start-time name");
    _recording = false;
    _file.clear();
    // A recording that left no file failed, whatever the stop said.
    const bool written = QFileInfo::exists(saved);
    if (!written)
        qWarning("stopLocalRecord(): the client SDK wrote no file");
    *message = QStringList{stopMessage(reason, written).arg(channelName), saved};
    return true;
}

QString TileRecorder::stopMessage(int reason, bool written)
{
    // A missing file outranks the reason: RecordLengthReached with written false still gives the
    // write error text. Reasons not tested here, such as the -1 of an ordinary stop, end at the
    // last text.
    if (reason == qd::stream_event::RecordWriteError || !written)
        return tr("%1 Write Error,Record Stoped.Location:");
    if (reason == qd::stream_event::RecordLengthReached)
        return tr("%1 A Part of Record save successfully.Location:");
    return tr("%1 Record save successfully.Location:");
}

void TileRecorder::forget()
{
    // The path stays in _file until the next successful start replaces it or a stop clears it.
    _recording = false;
}

bool TileRecorder::snapshot(int stream, const QString& channelName, QStringList* message)
{
    if (stream < 0)
        return false;
    QString path;
    if (!prepareMediaPath(true, channelName, &path))
        return false;
    const QByteArray local = QFile::encodeName(path);
    if (QdSdkSnapshot(stream, local.constData(), 0) < 0)
        return false;
    *message = QStringList{tr("%1 Image save successfully.Location:").arg(ChannelFolder::folderName(channelName)), path};
    return true;
}
