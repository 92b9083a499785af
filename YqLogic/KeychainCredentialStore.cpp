/*
 * Reads, writes and removes passwords in the session's keychain and presents its asynchronous jobs
 * as plain blocking calls. Each public method picks a service and a key and hands them to one of
 * three private methods, which build the job, run it with a time limit and sort its outcome. Two
 * flags tie them together: one notes that the store has been asked, the other that it has failed.
 * Once failed, each further request returns at once without starting a job.
 */
#include "KeychainCredentialStore.h"

#include <qt5keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// The last login lives in a service of its own, so that no account name
// can ever meet its entry.
const char* const kLastLoginSuffix = " last login";
// One fixed key is enough, since that service holds a single entry.
const char* const kLastLoginKey = "password";

// Runs the job for at most timeoutMs. A job still running then is let go
// and deletes itself should it ever finish: deleting it under a pending
// D-Bus call would hand that call a dead job.
template <typename JobType>
bool runJob(std::unique_ptr<JobType>& job, int timeoutMs)
{
    // Tells the two ways out of the loop apart, as both the job and the timer quit it. The loop is
    // also the receiver of the connection, so a job finishing after this function has returned no
    // longer reaches these locals.
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // By default a job deletes itself once finished; here the caller still has to read its error
    // and text, so the pointer keeps ownership.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    loop.exec();
    if (finished)
        return true;
    job->setAutoDelete(true);
    job.release();
    return false;
}

} // namespace

const char* const KeychainCredentialStore::kLoginService = "Wardex";

KeychainCredentialStore::KeychainCredentialStore(const QString& service, int timeoutMs)
    : _service(service), _timeoutMs(timeoutMs)
{
}

// A service named A gives "A last login".
QString KeychainCredentialStore::lastLoginService() const
{
    return _service + kLastLoginSuffix;
}

// The flag is not reset anywhere, so one failure holds for the life of this object.
void KeychainCredentialStore::fail(const char* what, const QString& reason)
{
    _failed = true;
    qWarning().noquote() << "Credential store" << _service << "not available:" << what << reason;
}

KeychainCredentialStore::ReadResult KeychainCredentialStore::read(const QString& service, const QString& key,
                                                                  QString* password)
{
    // Spares the user a further wait of up to the time limit on a store that has already failed.
    if (_failed)
        return ReadResult::Failed;
    // Set before the outcome is known: a request of whatever kind and result makes the separate
    // probe for availability unnecessary.
    _asked = true;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(key);
    if (!runJob(job, _timeoutMs)) {
        fail("read", QStringLiteral("no answer in time"));
        return ReadResult::Failed;
    }
    // A missing entry is an ordinary answer and leaves the store available. The caller's string is
    // written only when an entry is found.
    if (job->error() == QKeychain::EntryNotFound)
        return ReadResult::Absent;
    if (job->error() != QKeychain::NoError) {
        fail("read", job->errorString());
        return ReadResult::Failed;
    }
    *password = job->textData();
    return ReadResult::Found;
}

bool KeychainCredentialStore::write(const QString& service, const QString& key, const QString& password)
{
    if (_failed)
        return false;
    _asked = true;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(key);
    job->setTextData(password);
    if (!runJob(job, _timeoutMs)) {
        fail("write", QStringLiteral("no answer in time"));
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        fail("write", job->errorString());
        return false;
    }
    return true;
}

bool KeychainCredentialStore::remove(const QString& service, const QString& key)
{
    if (_failed)
        return false;
    _asked = true;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(key);
    if (!runJob(job, _timeoutMs)) {
        fail("remove", QStringLiteral("no answer in time"));
        return false;
    }
    // An entry that was not there counts as removed, so removing twice succeeds both times.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail("remove", job->errorString());
        return false;
    }
    return true;
}

bool KeychainCredentialStore::isAvailable()
{
    // The result of the read is of no interest: a missing entry also proves that the store
    // answers, and a failure shows in the flag.
    if (!_asked && !_failed) {
        QString ignored;
        read(lastLoginService(), kLastLoginKey, &ignored);
    }
    return !_failed;
}

// False means either no entry or a failed store; isAvailable tells the two apart.
bool KeychainCredentialStore::password(const QString& account, QString* password)
{
    return read(_service, account, password) == ReadResult::Found;
}

bool KeychainCredentialStore::setPassword(const QString& account, const QString& password)
{
    return write(_service, account, password);
}

bool KeychainCredentialStore::removePassword(const QString& account)
{
    return remove(_service, account);
}

bool KeychainCredentialStore::lastLoginPassword(QString* password)
{
    return read(lastLoginService(), kLastLoginKey, password) == ReadResult::Found;
}

bool KeychainCredentialStore::setLastLoginPassword(const QString& password)
{
    return write(lastLoginService(), kLastLoginKey, password);
}
