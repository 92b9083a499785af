/*
 * Keeps one shared list of object addresses behind a reader-writer lock, comparing them as
 * identities and never dereferencing them. GetObject returns null before UsersInit and after
 * UsersCleanup.
 */
#include "Users.h"

#include <Logsmith/Logsmith.h>

#include <algorithm>
#include <cstdio>

namespace netaccess_tarvel {

Users* Users::m_usersinstance = nullptr;

int Users::UsersInit()
{
    if (m_usersinstance == nullptr)
        m_usersinstance = new Users();
    return 0;
}

int Users::UsersCleanup()
{
    delete m_usersinstance;
    m_usersinstance = nullptr;
    return 0;
}

Users* Users::GetObject()
{
    return m_usersinstance;
}

int Users::AddUser(const void* object)
{
    ThreadLib::WriteGuard guard(m_lock);
    // A repeated add leaves the list as it was and still returns 0, so one RemoveUser is enough
    // however often the object was added.
    if (std::find(m_users.begin(), m_users.end(), object) != m_users.end()) {
        char text[32];
        std::snprintf(text, sizeof(text), "%p", object);
        Jw_Write_Log(300, "AddUser", "AddUser user:%s is already has benn added!", text);
        return 0;
    }
    m_users.push_back(object);
    return 0;
}

int Users::RemoveUser(const void* object)
{
    ThreadLib::WriteGuard guard(m_lock);
    m_users.erase(std::remove(m_users.begin(), m_users.end(), object), m_users.end());
    return 0;
}

bool Users::ExistUser(const void* object)
{
    ThreadLib::ReadGuard guard(m_lock);
    return std::find(m_users.begin(), m_users.end(), object) != m_users.end();
}

} // namespace netaccess_tarvel
