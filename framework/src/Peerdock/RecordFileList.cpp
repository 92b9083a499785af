/*
 * Keeps search results in one shared multimap under their channel GUID and hands out copies of
 * them by channel and time. InputRecordFile takes ownership of an entry, replacing one for the
 * same period; GetRecordFileList returns memory that the caller releases. Entries come from new,
 * their lists and element arrays from malloc, and the delete helpers rely on that split. One mutex
 * guards the making and deleting of the shared object, another its map.
 */
#include "RecordFileList.h"

#include <qd/QdBase.h>

#include <stdlib.h>
#include <string.h>

namespace netaccess_p2p {

namespace {
ThreadLib::ThreadMutex g_InstenceMutex;
}

CRecordFileList* CRecordFileList::m_Instence = nullptr;

CRecordFileList::~CRecordFileList()
{
    ReleaseRecordList();
}

CRecordFileList* CRecordFileList::CreateInstence()
{
    ThreadLib::MutexGuard guard(g_InstenceMutex);
    if (m_Instence == nullptr)
        m_Instence = new CRecordFileList();
    return m_Instence;
}

void CRecordFileList::ReleaseInstence()
{
    ThreadLib::MutexGuard guard(g_InstenceMutex);
    delete m_Instence;
    m_Instence = nullptr;
}

int CRecordFileList::InputRecordFile(p2p_record_info* entry)
{
    // On -1 the entry was not taken and still belongs to the caller.
    if (entry == nullptr || entry->list == nullptr)
        return -1;
    std::string key = qd::readText(entry->list->ChannelGuid);
    ThreadLib::MutexGuard guard(m_lock);
    auto range = m_entries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        // Searching 1000 to 9000 twice leaves one entry, the newer; a search of 1000 to 5000 stays
        // beside it.
        if (it->second->start == entry->start && it->second->stop == entry->stop) {
            DeleteRecordInfo(it->second);
            m_entries.erase(it);
            // The erased iterator must not be advanced, and this replacement leaves at most one
            // match to find.
            break;
        }
    }
    m_entries.emplace(key, entry);
    return 0;
}

__tagQdRecordParam* CRecordFileList::GetRecordFileList(const std::string& channel_guid, unsigned time, unsigned)
{
    ThreadLib::MutexGuard guard(m_lock);
    auto range = m_entries.equal_range(channel_guid);
    for (auto it = range.first; it != range.second; ++it) {
        const p2p_record_info& entry = *it->second;
        // Both ends belong to the period: 1000 to 9000 holds 9000 but not 9001.
        if (entry.start > time || entry.stop < time)
            continue;
        auto* copy = static_cast<__tagQdRecordParam*>(malloc(sizeof(__tagQdRecordParam)));
        if (copy == nullptr)
            return nullptr;
        *copy = *entry.list;
        // The struct copy still points at the cache's element array; without this reset, releasing
        // the copy of an empty list could free it.
        copy->elements = nullptr;
        if (entry.list->count > 0 && entry.list->elements != nullptr) {
            size_t bytes = size_t(entry.list->count) * sizeof(__tagQdRecordElementParam);
            copy->elements = static_cast<__tagQdRecordElementParam*>(malloc(bytes));
            if (copy->elements == nullptr) {
                free(copy);
                return nullptr;
            }
            memcpy(copy->elements, entry.list->elements, bytes);
        }
        return copy;
    }
    return nullptr;
}

void CRecordFileList::DeleteRecordInfo(p2p_record_info* entry)
{
    if (entry == nullptr)
        return;
    DeleteRecordParam(entry->list);
    delete entry;
}

void CRecordFileList::DeleteRecordParam(__tagQdRecordParam* list)
{
    if (list == nullptr)
        return;
    free(list->elements);
    free(list);
}

void CRecordFileList::ReleaseRecordList()
{
    ThreadLib::MutexGuard guard(m_lock);
    for (auto& entry : m_entries)
        DeleteRecordInfo(entry.second);
    m_entries.clear();
}

size_t CRecordFileList::Size()
{
    ThreadLib::MutexGuard guard(m_lock);
    return m_entries.size();
}

}  // namespace netaccess_p2p
