// Passwords the client keeps outside its own files: one entry per account
// name within a service, plus one entry for the password of the last
// successful login. A store that is not available remembers nothing and
// writes nothing anywhere else. No implementation logs a password.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

class YQLOGIC_EXPORT CredentialStore
{
public:
    virtual ~CredentialStore();

    virtual bool isAvailable() = 0;

    // False when the account has no entry or the store is not available;
    // *password is left alone then.
    virtual bool password(const QString& account, QString* password) = 0;
    virtual bool setPassword(const QString& account, const QString& password) = 0;
    // True when the account has no entry afterwards, whether or not it had
    // one before.
    virtual bool removePassword(const QString& account) = 0;

    virtual bool lastLoginPassword(QString* password) = 0;
    virtual bool setLastLoginPassword(const QString& password) = 0;
};
