/*
 * Converts accounts between QD_USER_INFO_ records and a fixed wire layout: name at 0, password at
 * 32, a byte at 64 and a word at 68. Whether the login was encrypted decides the form:
 * BuildAccount then enciphers the password under the session challenge and adds the word, and
 * ReadAccounts expects that word in return.
 */
#include "ConfigBodies.h"

#include "DesCipher.h"
#include "WireBytes.h"

namespace netaccess_zul {

namespace {

constexpr int kPasswordOffset = 32;
constexpr int kAccountByteOffset = 64;
constexpr int kAccountWordOffset = 68;

}  // namespace

void BuildAccount(const QD_USER_INFO_& account, bool encrypted, const unsigned char challenge[8],
                  char body[kAccountSize])
{
    std::memset(body, 0, kAccountSize);
    std::memcpy(body, account.userName, sizeof(account.userName));
    body[kAccountByteOffset] = static_cast<char>(account.accountByte);
    if (!encrypted) {
        std::memcpy(body + kPasswordOffset, account.password, sizeof(account.password));
        return;
    }
    char password[sizeof(account.password)];
    std::memcpy(password, account.password, sizeof(password));
    char key[8];
    std::memcpy(key, challenge, sizeof(key));
    // DES_Encode works on copies, so the caller's account and challenge stay out of its reach.
    DES_Encode(body + kPasswordOffset, password, key, sizeof(password));
    WriteAt<uint32_t>(body, kAccountWordOffset, account.accountWord);
}

int ReadAccounts(const CReplyBody& reply, bool encrypted, QD_USER_INFO_* array, int max, int* count)
{
    // The account word is read only in an encrypted-login session.
    int need = encrypted ? kAccountWordOffset + 4 : kAccountByteOffset + 1;
    // An element must hold 68 + 4 = 72 bytes when encrypted, otherwise 64 + 1 = 65. Without
    // encryption accountWord keeps its old value.
    return reply.ReadList("GetUserConfig", need, array, max, count, [encrypted](const char* element, QD_USER_INFO_& a) {
        std::memcpy(a.userName, element, sizeof(a.userName));
        std::memcpy(a.password, element + kPasswordOffset, sizeof(a.password));
        a.accountByte = ReadAt<uint8_t>(element, kAccountByteOffset);
        if (encrypted)
            a.accountWord = ReadAt<uint32_t>(element, kAccountWordOffset);
    });
}

}  // namespace netaccess_zul
