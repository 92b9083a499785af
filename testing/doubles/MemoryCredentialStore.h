// A credential store held in memory only, in place of the desktop's in
// tests of its users: a store made unavailable keeps nothing, as the real
// one does when it fails. One thread at a time.
#pragma once

#include <CredentialStore.h>

#include <QMap>

class MemoryCredentialStore : public CredentialStore
{
public:
    explicit MemoryCredentialStore(bool available = true);

    bool isAvailable() override;
    bool password(const QString& account, QString* password) override;
    bool setPassword(const QString& account, const QString& password) override;
    bool removePassword(const QString& account) override;
    bool lastLoginPassword(QString* password) override;
    bool setLastLoginPassword(const QString& password) override;

private:
    bool _available;
    QMap<QString, QString> _passwords;
    bool _hasLastLogin = false;
    QString _lastLogin;
};
