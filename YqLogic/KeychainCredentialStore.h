// The credential store of the desktop session (Secret Service through
// QtKeychain). Each call runs its job in a local event loop for at most the
// time limit, since a locked keyring may wait on a prompt nobody answers.
// The first error or time-out makes the store unavailable for the rest of
// the session. It never falls back to a file. GUI thread only.
#pragma once

#include "CredentialStore.h"

class YQLOGIC_EXPORT KeychainCredentialStore : public CredentialStore
{
public:
    // The service of the login dialog's passwords.
    static const char* const kLoginService;
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit KeychainCredentialStore(const QString& service, int timeoutMs = kDefaultTimeoutMs);

    // Asks the store once (a read of the last-login entry) when nothing has
    // been asked yet.
    bool isAvailable() override;
    bool password(const QString& account, QString* password) override;
    bool setPassword(const QString& account, const QString& password) override;
    bool removePassword(const QString& account) override;
    bool lastLoginPassword(QString* password) override;
    bool setLastLoginPassword(const QString& password) override;

private:
    enum class ReadResult { Found, Absent, Failed };

    ReadResult read(const QString& service, const QString& key, QString* password);
    bool write(const QString& service, const QString& key, const QString& password);
    bool remove(const QString& service, const QString& key);
    void fail(const char* what, const QString& reason);
    QString lastLoginService() const;

    QString _service;
    int _timeoutMs;
    bool _asked = false;
    bool _failed = false;
};
