#include "KeyManage.h"

#include <Logsmith/Logsmith.h>

namespace netaccess_tarvel {

KeyManage* KeyManage::m_keyinstance = nullptr;

int KeyManage::KeyManageInit()
{
    if (m_keyinstance == nullptr)
        m_keyinstance = new KeyManage();
    return 0;
}

int KeyManage::KeyManageCleanup()
{
    delete m_keyinstance;
    m_keyinstance = nullptr;
    return 0;
}

KeyManage* KeyManage::GetObject()
{
    return m_keyinstance;
}

int KeyManage::AddToken(const std::string& key, const std::string& token)
{
    ThreadLib::WriteGuard guard(m_lock);
    auto found = m_tokens.find(key);
    if (found != m_tokens.end()) {
        Jw_Write_Log(300, "AddToken", "AddToken token:%s is already has benn added!", key.c_str());
        found->second = token;
        return 0;
    }
    m_tokens.emplace(key, token);
    return 0;
}

int KeyManage::RemoveToken(const std::string& key)
{
    ThreadLib::WriteGuard guard(m_lock);
    m_tokens.erase(key);
    return 0;
}

int KeyManage::UpdateToken(const std::string& key, const std::string& token)
{
    ThreadLib::WriteGuard guard(m_lock);
    auto found = m_tokens.find(key);
    if (found != m_tokens.end())
        found->second = token;
    return 0;
}

std::string KeyManage::GetToken(const std::string& key)
{
    ThreadLib::ReadGuard guard(m_lock);
    auto found = m_tokens.find(key);
    return found == m_tokens.end() ? std::string() : found->second;
}

bool KeyManage::ExistToken(const std::string& key)
{
    ThreadLib::ReadGuard guard(m_lock);
    return m_tokens.count(key) != 0;
}

} // namespace netaccess_tarvel
