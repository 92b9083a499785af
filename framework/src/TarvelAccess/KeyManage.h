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
    int RemoveToken(const std::string& key);
    // Does nothing when the key is absent.
    int UpdateToken(const std::string& key, const std::string& token);
    // Empty when the key is absent.
    std::string GetToken(const std::string& key);
    bool ExistToken(const std::string& key);

private:
    KeyManage() = default;

    static KeyManage* m_keyinstance;
    std::map<std::string, std::string> m_tokens;
    ThreadLib::ReadWriteMutex m_lock;
};

} // namespace netaccess_tarvel
