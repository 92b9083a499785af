/*
 * Plays a recorded file: the codec context's body holds the path as text, the player opens and
 * reads the file itself, and InputData therefore refuses frames.
 */
#include "QdFileDisplay.h"

#include <qd/QdBase.h>

#include <string>

int QdFileDisplay::OpenCodec(__tagQdCodecContext* codec)
{
    // A second open is refused, or the handle of the open file would be overwritten and never
    // closed.
    if (codec == nullptr || m_handle != nullptr)
        return -1;
    std::string path = qd::readText(reinterpret_cast<const char*>(codec->body), sizeof(codec->body));
    return QD_OpenRecFile(path.c_str(), &m_handle);
}

int QdFileDisplay::StartPlay(__tagQdCodecContext*, __tagQdWindowContext* window)
{
    if (m_handle == nullptr || window == nullptr)
        return -1;
    return QD_Play(m_handle, window->nativeWindow);
}

int QdFileDisplay::InputData(__tagQdDataParam*)
{
    return -1;
}

int QdFileDisplay::StopPlay(__tagQdCodecContext*, __tagQdWindowContext*)
{
    if (m_handle == nullptr)
        return -1;
    return QD_Stop(m_handle);
}

int QdFileDisplay::CloseCodec()
{
    if (m_handle == nullptr)
        return -1;
    int result = QD_CloseRecFile(m_handle);
    m_handle = nullptr;
    return result;
}
