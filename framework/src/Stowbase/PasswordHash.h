// User account passwords: stored as salted Argon2id hashes and checked
// against them; the clear password is never stored.
#pragma once

#include <cstdint>
#include <string>

namespace stowbase {

class PasswordHash {
public:
    // The hash text of a password, or "" when it cannot be made.
    static std::string hash(const std::string& password);
    // Whether the stored hash was made from this password.
    static bool verify(const std::string& storedHash, const std::string& password);
    // Whether a text is a hash this class makes.
    static bool isHash(const std::string& text);
    // What to store for a password field given by a caller: its hash ("" on
    // failure). A text that looks like a hash is a password like any other:
    // a stored hash is only ever written back through its own explicit call.
    static std::string forStorage(const std::string& passwordField);
    // Checks the password against a fixed hash of no account and answers
    // false: a login without a stored hash costs as much as one with.
    static bool verifyNone(const std::string& password);
    // How many hashes this process has checked a password against.
    static uint64_t verifications();
};

}  // namespace stowbase
