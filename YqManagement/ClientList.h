// A list the shared-data client handed out (users, channel rights,
// channels, schedules, storage records, servers), given back through the
// client's release call for that list when the handle goes or is reset.
// Moveable, not copyable; release() hands the list on to a new owner, which
// then gives it back itself. Used on the thread that asked for the list.
#pragma once

#include <sharedata/CClient.h>

#include <utility>

namespace client_list {

// The owner and the list type of a release call `void (Owner::*)(List*)`.
template <typename Call>
struct ReleaseCall;

template <typename Owner, typename List>
struct ReleaseCall<void (Owner::*)(List*)> {
    using OwnerType = Owner;
    using ListType = List;
};

} // namespace client_list

template <auto Release>
class ClientList {
public:
    using Owner = typename client_list::ReleaseCall<decltype(Release)>::OwnerType;
    using List = typename client_list::ReleaseCall<decltype(Release)>::ListType;

    ClientList() = default;
    // Takes list over from owner; a null list is never given back.
    ClientList(Owner* owner, List* list) : m_owner(owner), m_list(list) {}
    ~ClientList() { reset(); }

    ClientList(ClientList&& other) noexcept : m_owner(other.m_owner), m_list(other.release()) {}
    ClientList& operator=(ClientList&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_owner = other.m_owner;
            m_list = other.release();
        }
        return *this;
    }
    ClientList(const ClientList&) = delete;
    ClientList& operator=(const ClientList&) = delete;

    List* get() const { return m_list; }
    List* operator->() const { return m_list; }
    explicit operator bool() const { return m_list != nullptr; }

    // Gives the list back now; the handle is empty after.
    void reset()
    {
        List* list = std::exchange(m_list, nullptr);
        if (list != nullptr && m_owner != nullptr)
            (m_owner->*Release)(list);
    }
    // The list, no longer given back by this handle.
    List* release() { return std::exchange(m_list, nullptr); }

private:
    Owner* m_owner = nullptr;
    List* m_list = nullptr;
};

using ClientUserList = ClientList<&CClient::ReleaseUserInfo>;
using ClientRightsList = ClientList<&CClient::ReleaseChannelRightsList>;
using ClientChannelList = ClientList<&CClient::ReleaseChannelParamList>;
using ClientScheduleList = ClientList<&CClient::ReleaseSchedulesInfoList>;
using ClientStorageList = ClientList<&CClient::ReleaseStorageInfoList>;
using ClientServerList = ClientList<&CClient::ReleaseServerParamList>;
