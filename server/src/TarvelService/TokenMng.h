// The session tokens the service has issued and not yet withdrawn: 36
// upper-case hexadecimal UUID texts, kept sorted and unique.
#pragma once

#include <ThreadLib/ReadWriteMutex.h>
#include <ThreadLib/ThreadMutex.h>

#include <string>
#include <vector>

namespace netservice_tarvel {

class TokenMng {
public:
    virtual ~TokenMng();

    // A new token, not issued before; the uniqueness test and the insertion
    // are one step under the write lock.
    std::string GetToken();
    bool ExistToken(const std::string& token);
    int DelToken(const std::string& token);
    // -1 for an empty text, else 0 (also when present).
    int AddToken(const std::string& token);
    // One UUID text ("%02X%02X%02X%02X-%02X%02X-...").
    std::string getGuid();
    // Equal texts, compared without an early exit, so that the time taken
    // tells nothing of how much of a guess was right.
    static bool SameToken(const std::string& a, const std::string& b);

private:
    ThreadLib::ThreadMutex m_guidmutex;
    ThreadLib::ReadWriteMutex m_tokenlock;
    std::vector<std::string> m_tokens;
};

} // namespace netservice_tarvel
