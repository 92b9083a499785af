/*
 * Passes each frame to the data callback in the caller's thread and only notes that one arrived;
 * Flush then turns however many frames came since the last one into a single CommitStatus, so the
 * status table is locked once per batch.
 */
#include "Datapusher.h"

#include "Datastatus.h"

namespace netaccess_tarvel {

Datapusher::Datapusher(__enumQdVenderType vendor, __tagQdChannelContext* channel, QdDataCallback callback,
                       void* user, Datastatus* status, int streamId)
    : m_vendor(vendor), m_channel(channel), m_callback(callback), m_user(user), m_status(status),
      m_streamId(streamId)
{
}

int Datapusher::DataPush(const char* frame, int length, const __tagQdStreamHeader& header)
{
    if (length < 0 || m_finished)
        return 0;
    // Set even when there is no callback, so the stream still counts as live.
    m_pushed = true;
    __tagQdDataParam record;
    qd::zeroFill(record);
    record.venderType = m_vendor;
    record.header = header;
    // An empty frame still has a data pointer: the end of its header.
    record.data = reinterpret_cast<uint8_t*>(const_cast<char*>(frame));
    record.length = length;
    if (m_callback != nullptr)
        m_callback(m_channel, &record, m_user);
    return 0;
}

void Datapusher::Flush()
{
    // With no new frame the entry keeps its old time and can age out.
    if (!m_pushed)
        return;
    m_pushed = false;
    if (m_status != nullptr)
        m_status->CommitStatus(m_streamId);
}

void Datapusher::SetFinish()
{
    m_finished = true;
}

} // namespace netaccess_tarvel
