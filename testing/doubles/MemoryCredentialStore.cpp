/*
 * Account passwords sit in a map and the last login's password in a field of its own, so changing
 * one never touches the other. The writers and the remover check availability first, while the
 * readers only look for an entry: availability is fixed at construction, so an unavailable store
 * stays empty and its reads fail too.
 */
#include "MemoryCredentialStore.h"

MemoryCredentialStore::MemoryCredentialStore(bool available) : _available(available)
{
}

bool MemoryCredentialStore::isAvailable()
{
    return _available;
}

bool MemoryCredentialStore::password(const QString& account, QString* password)
{
    const auto it = _passwords.constFind(account);
    if (it == _passwords.constEnd())
        return false;
    *password = it.value();
    return true;
}

bool MemoryCredentialStore::setPassword(const QString& account, const QString& password)
{
    if (!_available)
        return false;
    _passwords.insert(account, password);
    return true;
}

bool MemoryCredentialStore::removePassword(const QString& account)
{
    if (!_available)
        return false;
    _passwords.remove(account);
    return true;
}

bool MemoryCredentialStore::lastLoginPassword(QString* password)
{
    // The flag, not the text, tells whether a login was stored, so an empty password still counts.
    if (!_hasLastLogin)
        return false;
    *password = _lastLogin;
    return true;
}

bool MemoryCredentialStore::setLastLoginPassword(const QString& password)
{
    if (!_available)
        return false;
    _lastLogin = password;
    _hasLastLogin = true;
    return true;
}
