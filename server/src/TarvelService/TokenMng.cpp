/*
 * Issues, records, checks and withdraws token texts held in one sorted vector behind a read-write
 * lock. GetToken and AddToken insert at the place a binary search finds, so the vector stays
 * sorted and unique, which DelToken's own binary search depends on. ExistToken walks the whole
 * vector under the read lock instead, comparing through SameToken. The UUID source has a mutex of
 * its own, released before the token lock is taken.
 */
#include "TokenMng.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstdio>

namespace netservice_tarvel {

TokenMng::~TokenMng()
{
    ThreadLib::WriteGuard guard(m_tokenlock);
    m_tokens.clear();
}

std::string TokenMng::getGuid()
{
    uuid_t bytes;
    {
        ThreadLib::MutexGuard guard(m_guidmutex);
        // Tokens are secrets: random UUIDs, never time or address based ones.
        uuid_generate_random(bytes);
    }
    // 32 hexadecimal digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string TokenMng::GetToken()
{
    for (;;) {
        std::string candidate = getGuid();
        // The guard lives for one pass of the loop, so a duplicate releases the lock before the
        // next UUID is drawn.
        ThreadLib::WriteGuard guard(m_tokenlock);
        auto at = std::lower_bound(m_tokens.begin(), m_tokens.end(), candidate);
        if (at != m_tokens.end() && *at == candidate)
            continue;
        m_tokens.insert(at, candidate);
        return candidate;
    }
}

bool TokenMng::SameToken(const std::string& a, const std::string& b)
{
    size_t length = std::max(a.size(), b.size());
    // Texts of different length start out unequal; otherwise a trailing zero byte would compare
    // equal to the 0 that stands in beyond the shorter text's end.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

bool TokenMng::ExistToken(const std::string& token)
{
    if (token.empty())
        return false;
    ThreadLib::ReadGuard guard(m_tokenlock);
    bool found = false;
    // SameToken stands left of the ||, so a match already found does not skip the remaining
    // comparisons.
    for (const std::string& issued : m_tokens)
        found = SameToken(issued, token) || found;
    return found;
}

int TokenMng::DelToken(const std::string& token)
{
    ThreadLib::WriteGuard guard(m_tokenlock);
    auto at = std::lower_bound(m_tokens.begin(), m_tokens.end(), token);
    if (at != m_tokens.end() && *at == token)
        m_tokens.erase(at);
    return 0;
}

int TokenMng::AddToken(const std::string& token)
{
    if (token.empty())
        return -1;
    ThreadLib::WriteGuard guard(m_tokenlock);
    auto at = std::lower_bound(m_tokens.begin(), m_tokens.end(), token);
    if (at == m_tokens.end() || *at != token)
        m_tokens.insert(at, token);
    return 0;
}

} // namespace netservice_tarvel
