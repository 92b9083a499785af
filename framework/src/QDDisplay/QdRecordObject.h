// An export recording: frames the caller downloads, written into a file by
// the player library's stream recorder. The picture size is probed from the
// first frame before the file is opened.
#pragma once

#include <avplayer/AvTypes.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>
#include <qd/QdRecords.h>

class QdRecordObject {
public:
    QdRecordObject() = default;
    ~QdRecordObject();
    QdRecordObject(const QdRecordObject&) = delete;
    QdRecordObject& operator=(const QdRecordObject&) = delete;

    // firstFrame is the frame the caller left in the context's object slot
    // (already taken out by the caller of this function).
    int OpenRecord(__tagQdCodecContext* codec, __tagQdExportRecordParam* record, __tagQdDataParam* firstFrame);
    int GetResolution(__tagQdCodecContext* codec, __tagQdDataParam* firstFrame, int& width, int& height);
    int InputRecordData(__tagQdDataParam* data);
    int CloseRecord();
    static int H264AnalysisOfResolution(char* data, int length, int& width, int& height);

    const _AV_STREAM_INFO& StreamInfo() const { return m_streamInfo; }

private:
    void* m_handle = nullptr;
    _AV_STREAM_INFO m_streamInfo{};
    __tagQdExportRecordParam m_record{};
};
