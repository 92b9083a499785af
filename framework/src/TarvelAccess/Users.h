// The engines that logged in themselves (login owners); only they log out.
#pragma once

#include <ThreadLib/ReadWriteMutex.h>

#include <vector>

namespace netaccess_tarvel {

class Users {
public:
    virtual ~Users() = default;

    static int UsersInit();
    static int UsersCleanup();
    static Users* GetObject();

    int AddUser(const void* object);
    int RemoveUser(const void* object);
    bool ExistUser(const void* object);

private:
    Users() = default;

    static Users* m_usersinstance;
    std::vector<const void*> m_users;
    ThreadLib::ReadWriteMutex m_lock;
};

} // namespace netaccess_tarvel
