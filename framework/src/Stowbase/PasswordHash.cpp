/*
 * Makes and checks password hashes with libsodium. The calls that need the library go through
 * ready() first and answer "" or false when it cannot start. A login without a stored hash takes
 * verifyNone, which sends a throwaway hash down the same verify path.
 */
#include "PasswordHash.h"

#include <sodium.h>

#include <atomic>
#include <cstring>

namespace stowbase {

namespace {

std::atomic<uint64_t> g_verifications{0};

bool ready()
{
    // sodium_init answers 1 when the library is already started, so only a negative result is a
    // failure.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// A hash of random bytes nobody knows, made once.
const std::string& noneHash()
{
    static const std::string hash = [] {
        unsigned char secret[32] = {};
        if (ready())
            randombytes_buf(secret, sizeof(secret));
        return PasswordHash::hash(std::string(reinterpret_cast<const char*>(secret), sizeof(secret)));
    }();
    return hash;
}

}  // namespace

std::string PasswordHash::hash(const std::string& password)
{
    if (!ready())
        return std::string();
    char out[crypto_pwhash_STRBYTES] = {};
    // The text written to out carries the salt and cost settings too, so verify needs nothing else
    // stored.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::string();
    return std::string(out);
}

bool PasswordHash::verify(const std::string& storedHash, const std::string& password)
{
    if (!ready() || !isHash(storedHash) || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    std::memcpy(stored, storedHash.data(), storedHash.size());
    // Counted only after the format checks, so a malformed stored hash adds nothing.
    ++g_verifications;
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

bool PasswordHash::isHash(const std::string& text)
{
    // The prefix alone would take a clear password that merely starts like a
    // hash for one: only a hash the library can parse counts.
    if (!ready() || text.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) != 0 || text.size() >= crypto_pwhash_STRBYTES)
        return false;
    // The zero-filled buffer supplies the terminator the library needs; the size check above keeps
    // its last byte free.
    char stored[crypto_pwhash_STRBYTES] = {};
    std::memcpy(stored, text.data(), text.size());
    // -1 means the text cannot be parsed; 1 means a valid hash with other cost settings, which
    // still counts.
    return crypto_pwhash_str_needs_rehash(stored, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool PasswordHash::verifyNone(const std::string& password)
{
    verify(noneHash(), password);
    return false;
}

uint64_t PasswordHash::verifications()
{
    return g_verifications.load();
}

std::string PasswordHash::forStorage(const std::string& passwordField)
{
    return hash(passwordField);
}

}  // namespace stowbase
