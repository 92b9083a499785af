// Session tokens of the plug-in, one per server key: every engine connected
// to the same server uses the token the first login obtained.
#pragma once

#include <ThreadLib/ReadWriteMutex.h>


#include <map>
#include <string>

namespace netaccess_tarvel {

class KeyManage {
public:
    virtual ~KeyManage() = default;

    static int KeyManageInit();
    static int KeyManageCleanup();
    static KeyManage* GetObject();

    // Replaces the token of a key that is already present.
    int AddToken(const std::string& key, const std::string& token);
    // Also keeps a salted digest of the login's credentials, so that an
    // engine joining the key's session must present the same ones.
    int AddToken(const std::string& key, const std::string& token, const std::string& userName,
                 const std::string& password);
    // False when the key is absent or was stored without credentials.
    bool CredentialsMatch(const std::string& key, const std::string& userName, const std::string& password);
    int RemoveToken(const std::string& key);
    // Does nothing when the key is absent.
    int UpdateToken(const std::string& key, const std::string& token);
    // Empty when the key is absent.
    std::string GetToken(const std::string& key);
    bool ExistToken(const std::string& key);

private:
    KeyManage() = default;

    struct Session {
        std::string token;
        std::string salt;
        std::string digest;
    };

    static KeyManage* m_keyinstance;
    std::map<std::string, Session> m_tokens;
    ThreadLib::ReadWriteMutex m_lock;
};

} // namespace netaccess_tarvel
