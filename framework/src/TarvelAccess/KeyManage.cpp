/*
 * Maps keys to session tokens, optionally with a salted digest of a user name and password, so
 * CredentialsMatch can check a later caller without the password being kept in the session.
 * KeyManageInit has to run before GetObject gives anything but null, and a pointer taken from it
 * is dead after KeyManageCleanup. Lookups and changes share m_tokens under m_lock, while hashing
 * is done outside it.
 */
#include "KeyManage.h"

#include <Logsmith/Logsmith.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>

namespace netaccess_tarvel {

namespace {

constexpr int kSaltBytes = 16;

// SHA-256 over salt, the user name's length, the user name and the
// password: the length keeps "ab"+"c" apart from "a"+"bc".
std::string CredentialDigest(const std::string& salt, const std::string& userName, const std::string& password)
{
    std::string input = salt;
    uint32_t length = static_cast<uint32_t>(userName.size());
    // The length goes in as four bytes in host order, which is enough because digests are compared
    // only with others made by this function.
    input.append(reinterpret_cast<const char*>(&length), sizeof(length));
    input += userName;
    input += password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    int ok = EVP_Digest(input.data(), input.size(), digest, &digestLength, EVP_sha256(), nullptr);
    // The buffer holds the plain password, so it is cleared before either return; the length bytes
    // mean it is never empty here.
    OPENSSL_cleanse(&input[0], input.size());
    if (ok != 1)
        return std::string();
    return std::string(reinterpret_cast<const char*>(digest), digestLength);
}

std::string NewSalt()
{
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, kSaltBytes) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char*>(salt), kSaltBytes);
}

} // namespace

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
        // The whole session is replaced, so an earlier digest goes too and CredentialsMatch
        // refuses this key from then on.
        found->second = Session{token, std::string(), std::string()};
        return 0;
    }
    m_tokens.emplace(key, Session{token, std::string(), std::string()});
    return 0;
}

int KeyManage::AddToken(const std::string& key, const std::string& token, const std::string& userName,
                        const std::string& password)
{
    Session session{token, NewSalt(), std::string()};
    // Without a salt or digest the session simply admits no joiner.
    if (!session.salt.empty())
        session.digest = CredentialDigest(session.salt, userName, password);
    ThreadLib::WriteGuard guard(m_lock);
    m_tokens[key] = session;
    return 0;
}

bool KeyManage::CredentialsMatch(const std::string& key, const std::string& userName, const std::string& password)
{
    std::string salt;
    std::string stored;
    {
        ThreadLib::ReadGuard guard(m_lock);
        auto found = m_tokens.find(key);
        if (found == m_tokens.end())
            return false;
        salt = found->second.salt;
        stored = found->second.digest;
    }
    // An empty digest must be refused before comparing: if hashing failed below as well, two empty
    // strings would count as a match.
    if (stored.empty())
        return false;
    std::string presented = CredentialDigest(salt, userName, password);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both;
    // its time does not depend on where they differ.
    return presented.size() == stored.size() && CRYPTO_memcmp(presented.data(), stored.data(), stored.size()) == 0;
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
    // Only the token changes, so the same credentials still match; an unknown key is ignored, not
    // added.
    auto found = m_tokens.find(key);
    if (found != m_tokens.end())
        found->second.token = token;
    return 0;
}

std::string KeyManage::GetToken(const std::string& key)
{
    ThreadLib::ReadGuard guard(m_lock);
    auto found = m_tokens.find(key);
    // An unknown key and a stored empty token look the same here; ExistToken tells them apart.
    return found == m_tokens.end() ? std::string() : found->second.token;
}

bool KeyManage::ExistToken(const std::string& key)
{
    ThreadLib::ReadGuard guard(m_lock);
    return m_tokens.count(key) != 0;
}

} // namespace netaccess_tarvel
