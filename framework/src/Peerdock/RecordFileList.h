// Every record search result the plug-in converted, by channel GUID, so a
// result can be looked up again by channel and time.
#pragma once

#include <ThreadLib/ThreadMutex.h>
#include <qd/QdRecords.h>

#include <map>
#include <string>

namespace netaccess_p2p {

struct p2p_record_info {
    uint32_t start;  // the search's start and stop, seconds
    uint32_t stop;
    __tagQdRecordParam* list;  // with its element array; owned by the cache
};

class CRecordFileList {
public:
    ~CRecordFileList();

    static CRecordFileList* CreateInstence();
    static CRecordFileList* GetInstence() { return m_Instence; }
    static void ReleaseInstence();

    // Takes the entry (and its list); an entry of the same channel and
    // period goes.
    int InputRecordFile(p2p_record_info* entry);
    // A deep copy of the first entry of the channel whose period holds time,
    // released with DeleteRecordParam; null when none.
    __tagQdRecordParam* GetRecordFileList(const std::string& channel_guid, unsigned time, unsigned ignored);
    static void DeleteRecordInfo(p2p_record_info* entry);
    static void DeleteRecordParam(__tagQdRecordParam* list);
    void ReleaseRecordList();
    size_t Size();

private:
    static CRecordFileList* m_Instence;
    ThreadLib::ThreadMutex m_lock;
    std::multimap<std::string, p2p_record_info*> m_entries;
};

}  // namespace netaccess_p2p
