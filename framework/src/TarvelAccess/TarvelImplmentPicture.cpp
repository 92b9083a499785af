// Picture downloads: the caller's element buffers are written by the
// receive loop while the caller waits.
#include "TarvelImplment.h"

#include "KeyManage.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace netaccess_tarvel {

namespace {

constexpr int kPictureBuffer = 262144;
// Every picture request carries this same number, so answers are told apart by kind, and the waits
// below are armed and released with 0 instead.
constexpr unsigned int kPictureSeq = 1;
// count, index, 36-byte identifier, then the picture.
constexpr int kPictureHeaderLength = 44;

// Copying avoids a misaligned read, as the body can start at any address in the receive cache. The
// bytes are taken in the host's order.
int ReadInt(const char* bytes)
{
    int32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace

int TarvelImplment::DownloadPicture2(__tagQdRecordElementParam* elements, int count)
{
    return DownloadPictures(OPERATOR_DOWNLOADPICTURE, elements, count, kPictureWaitMs);
}

int TarvelImplment::DownloadEMapPicture(__tagQdEMapInfo* maps, int count)
{
    return DownloadPictures(OPERATOR_DOWNLOADEMAPPICTURE, maps, count, kEMapPictureWaitMs);
}

int TarvelImplment::StopDownloadPicture()
{
    return 0;
}

// Lends the caller's array to the receive loop, sends the request and blocks until the last
// picture, a failure or the timeout. There is one buffer slot for each kind, so a second download
// of the same kind would replace the array of the first while it still waits.
int TarvelImplment::DownloadPictures(int kind, void* elements, int count, int waitMs)
{
    if (elements == nullptr || count < 1)
        return -1;
    bool emap = kind == OPERATOR_DOWNLOADEMAPPICTURE;
    {
        // The array is registered before the request goes out, because the receive loop may
        // deliver the first picture before this thread gets any further.
        std::lock_guard<std::mutex> lock(m_picmutex);
        if (emap) {
            m_emapbuffer = static_cast<__tagQdEMapInfo*>(elements);
            m_emaplength = count;
        } else {
            m_picbuffer = static_cast<__tagQdRecordElementParam*>(elements);
            m_piclength = count;
        }
    }
    std::string token;
    if (m_keymng == nullptr)
        std::printf("m_keymng object is NULL \n");
    else
        token = m_keymng->GetToken(m_tokenext);
    // Armed ahead of the send for the same reason: an answer that comes back at once must find the
    // wait in place.
    ArmWait(kind, 0);
    std::vector<char> buffer(kPictureBuffer, 0);
    int length = emap ? tarvelprotocol::GetDownloadEMapPictureReqEncode(m_ip, token, kPictureSeq,
                                                                        static_cast<__tagQdEMapInfo*>(elements), count,
                                                                        buffer.data(), kPictureBuffer)
                      : tarvelprotocol::GetDownloadPictureReqEncode(m_ip, token, kPictureSeq,
                                                                    static_cast<__tagQdRecordElementParam*>(elements),
                                                                    count, buffer.data(), kPictureBuffer);
    int result = SendEncoded(buffer, length,
                             emap ? "GetDownloadEMapPictureReqEncode" : "GetDownloadPictureReqEncode");
    m_operator = kind;
    if (result < 0) {
        // Nothing was sent, so no answer will come to end the wait armed above.
        DisarmWait();
    } else {
        SetThreadStart();
        Jw_Write_Log(600, "DownloadPicture", "GetDownloadPictureReqEncode TimeWaitSem1");
        result = WaitResult(waitMs);
        Jw_Write_Log(600, "DownloadPicture", "GetDownloadPictureReqEncode TimeWaitSem2");
    }
    // Forgotten under the lock of the copy, so no picture is written into
    // buffers the caller frees after the return.
    std::lock_guard<std::mutex> lock(m_picmutex);
    if (emap) {
        m_emapbuffer = nullptr;
        m_emaplength = 0;
    } else {
        m_picbuffer = nullptr;
        m_piclength = 0;
    }
    return result;
}

// Runs on the receive loop and copies one picture into the caller's array, cut to the room there.
// A body of 1044 bytes holds a picture of 1000; if the element has room for 600, the first 600 are
// copied and the rest is dropped.
int TarvelImplment::WritePicture(int kind, const char* body, int length)
{
    bool emap = kind == OPERATOR_DOWNLOADEMAPPICTURE;
    const char* name = emap ? "DealWithEMapPictureData" : "DealWithPictureData";
    Jw_Write_Log(300, name, "TarvelImplment::%s", name);
    // A body of exactly 44 bytes passes: it carries no picture but can still end the wait by its
    // index.
    if (body == nullptr || length < kPictureHeaderLength) {
        Jw_Write_Log(300, name, "TarvelImplment::%s data error", name);
        return 0;
    }
    int count = ReadInt(body);
    int index = ReadInt(body + 4);
    int pictureLength = length - kPictureHeaderLength;
    const char* picture = body + kPictureHeaderLength;
    // Held from the first look at the array to the end of the copy, so DownloadPictures can't
    // forget the array and return in between.
    std::lock_guard<std::mutex> lock(m_picmutex);
    int elements = emap ? m_emaplength : m_piclength;
    // The server's count is cut to the caller's. If it announces 5 for an array of 3, count
    // becomes 3 and index 2 is the last. With no array registered count drops to 0, so a late
    // picture neither writes nor releases anything.
    if (count > 0 && count > elements)
        count = elements;
    bool hasTarget = elements > 0 && (emap ? m_emapbuffer != nullptr : m_picbuffer != nullptr);
    if (hasTarget && index >= 0 && index < count) {
        uint8_t* target = emap ? m_emapbuffer[index].imageData : m_picbuffer[index].PictureInfo.PictureData;
        int capacity = emap ? m_emapbuffer[index].imageSize : m_picbuffer[index].PictureInfo.PictureSize;
        // A buffer of no size takes no byte.
        int written = std::min(pictureLength, std::max(capacity, 0));
        if (target != nullptr && written > 0)
            std::memcpy(target, picture, static_cast<size_t>(written));
        // The size field is room on the way in and bytes written on the way out, so a caller must
        // set it again before reusing the element. The other kind leaves PictureSize untouched.
        if (emap && target != nullptr)
            m_emapbuffer[index].imageSize = written;
    }
    // The last index ends the wait, even if its own element had no buffer or earlier pictures
    // never came. The wait finishes with the result already stored for it, which
    // DealWithDownloadPicture sets from the XML answer.
    if (count > 0 && index == count - 1)
        ReleaseWait(kind, 0, WaitingResult());
    return 0;
}

int TarvelImplment::DealWithPictureData(const char* body, int length)
{
    return WritePicture(OPERATOR_DOWNLOADPICTURE, body, length);
}

int TarvelImplment::DealWithEMapPictureData(const char* body, int length)
{
    return WritePicture(OPERATOR_DOWNLOADEMAPPICTURE, body, length);
}

// Handles the XML answer of both downloads, while the pictures come as packets of their own.
// Success needs both the decoder status and the server's code to be 0; a nonzero status means that
// the answer could not be decoded into a usable code.
int TarvelImplment::DealWithDownloadPicture(TiXmlDocument* answer)
{
    int error = -1;
    int code = tarvelprotocol::GetResponseErrorcodeDecode(answer, &error);
    // Any name other than DownloadEMapPicture counts as the plain kind, and the kind decides which
    // wait gets the result.
    int kind = tarvelprotocol::GetResponseNameDecode(answer) == "DownloadEMapPicture" ? OPERATOR_DOWNLOADEMAPPICTURE
                                                                                      : OPERATOR_DOWNLOADPICTURE;
    int type = qd::plugin_event::ControlFailed;
    int result = -1;
    if (error == 0 && code == 0) {
        Jw_Write_Log(300, "DealWithDownloadPicture", "TarvelImplment::DealWithDownloadPicture qd_msg_download_picture_ok");
        std::printf("qd_msg_download_picture_ok -------\n");
        type = qd::plugin_event::ControlSucceeded;
        result = 0;
    } else if (error == 0) {
        Jw_Write_Log(300, "DealWithDownloadPicture",
                     "TarvelImplment::DealWithDownloadPicture qd_msg_download_picture_failed1");
        std::printf("qd_msg_download_picture_failed -------\n");
    } else {
        Jw_Write_Log(300, "DealWithDownloadPicture",
                     "TarvelImplment::DealWithDownloadPicture qd_msg_download_picture_failed2");
        std::printf("qd_msg_download_picture_failed2 -------\n");
    }
    m_result = result;
    // Stores the result without ending the wait, so that WritePicture can hand it on with the last
    // picture.
    SetWaitResult(kind, 0, result);
    Jw_Write_Log(300, "DealWithDownloadPicture", "TarvelImplment::DealWithDownloadPicture m_msgcbfun");
    RaiseEvent(type, nullptr, qd::plugin_event::ThirdPlain);
    // Success waits for the last picture; a failure ends the wait at once.
    if (result == -1)
        ReleaseWait(kind, 0, -1);
    return 0;
}

} // namespace netaccess_tarvel
