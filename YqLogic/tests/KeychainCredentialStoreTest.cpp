// The keychain credential store against a real Secret Service: each test
// starts the probe program in a private D-Bus session with gnome-keyring's
// secret component and a private home, or with no session bus at all.
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProbeResult {
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errors;
    qint64 elapsedMs = 0;
};

QString probePath()
{
    return QString::fromStdString(testing_support::workDir()) + "/credential_store_probe";
}

// Arguments of the tests are plain words, safe inside single quotes.
QString shellWords(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted << "'" + word + "'";
    return quoted.join(' ');
}

// A home with its XDG folders below one temporary folder; the child gets
// them, and no display, so no prompt can appear anywhere.
class PrivateHome
{
public:
    PrivateHome()
    {
        for (const char* sub : {"home", "data", "config", "cache", "runtime"})
            QDir().mkpath(path(sub));
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const char* sub) const { return _dir.path() + "/" + sub; }
    QString root() const { return _dir.path(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL",
                                 "SSH_AUTH_SOCK", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
            env.remove(name);
        env.insert("HOME", path("home"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("LC_ALL", "C.UTF-8");
        return env;
    }

    QStringList files() const
    {
        QStringList found;
        QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    // Whether any file below the home holds the text as it is.
    bool anyFileHolds(const QString& text) const
    {
        for (const QString& name : files()) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                return true;
        }
        return false;
    }

private:
    QTemporaryDir _dir;
};

ProbeResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs)
{
    ProbeResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    result.finished = process.waitForFinished(timeoutMs);
    result.elapsedMs = timer.elapsed();
    if (!result.finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Each probe run is one client session; they all share one unlocked
// keyring (or a locked one) in a D-Bus session of their own.
ProbeResult runInKeyringSession(const PrivateHome& home, bool unlock, const QList<QStringList>& probeRuns)
{
    QStringList lines;
    if (unlock)
        lines << "printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 90";
    else
        lines << "gnome-keyring-daemon --start --components=secrets >/dev/null || exit 90";
    for (const QStringList& probeArgs : probeRuns)
        lines << shellWords(QStringList{probePath()} + probeArgs) + " || exit 91";
    return run("dbus-run-session", {"--", "sh", "-c", lines.join('\n')}, home.environment(), 60000);
}

bool haveSecretService(std::string* missing)
{
    for (const char* program : {"dbus-run-session", "gnome-keyring-daemon", "sh"}) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            *missing = program;
            return false;
        }
    }
    return true;
}

bool holdsAny(const QString& text, const QStringList& passwords)
{
    for (const QString& password : passwords) {
        if (text.contains(password))
            return true;
    }
    return false;
}

QString lines(const QStringList& list)
{
    return list.join('\n') + '\n';
}

} // namespace

TEST(KeychainCredentialStore, KeepsPasswordsInTheSecretServiceAcrossSessions)
{
    std::string missing;
    if (!haveSecretService(&missing))
        GTEST_SKIP() << missing << " is not installed";
    PrivateHome home;
    const QString unicode = QStringLiteral("pässwörd ✓ 密码");
    const ProbeResult first = runInKeyringSession(home, true,
        {
            {"available", "get", "alice", "last", "set", "alice", "alpha-secret", "set", "bob", unicode,
             "setlast", "last-secret", "get", "alice", "get", "bob", "last"},
            {"get", "alice", "get", "bob", "last", "set", "alice", "alpha-2", "remove", "bob", "remove", "bob",
             "get", "alice", "get", "bob", "get", "carol"},
            {"--service", "Wardex devices", "get", "alice", "set", "alice", "device-secret", "get", "alice"},
            {"get", "alice", "last"},
        });
    ASSERT_TRUE(first.finished) << first.errors.toStdString();
    ASSERT_EQ(0, first.exitCode) << first.errors.toStdString();
    EXPECT_EQ(lines({
                  "available yes",
                  "get alice none",
                  "last none",
                  "set alice ok",
                  "set bob ok",
                  "setlast ok",
                  "get alice = alpha-secret",
                  "get bob = " + unicode,
                  "last = last-secret",
                  // A new client session reads what the first one kept.
                  "get alice = alpha-secret",
                  "get bob = " + unicode,
                  "last = last-secret",
                  "set alice ok",
                  "remove bob ok",
                  "remove bob ok",
                  "get alice = alpha-2",
                  "get bob none",
                  "get carol none",
                  // Another service is a collection of its own.
                  "get alice none",
                  "set alice ok",
                  "get alice = device-secret",
                  "get alice = alpha-2",
                  "last = last-secret",
              }),
              first.output);
    EXPECT_FALSE(holdsAny(first.errors, {"alpha-secret", "alpha-2", unicode, "last-secret", "device-secret"}))
        << first.errors.toStdString();
    EXPECT_FALSE(home.anyFileHolds("alpha-2")) << "a password in clear in a file";
    EXPECT_FALSE(home.anyFileHolds("last-secret")) << "a password in clear in a file";

    // The same keyring locked, with no prompt that could unlock it: reads
    // find nothing, the first write fails and the store is gone for the
    // session.
    const ProbeResult locked = runInKeyringSession(home, false,
        {{"get", "alice", "set", "alice", "new-secret", "available", "get", "alice", "setlast", "x-secret"}});
    ASSERT_TRUE(locked.finished) << locked.errors.toStdString();
    EXPECT_EQ(lines({"get alice none", "set alice failed", "available no", "get alice none", "setlast failed"}),
              locked.output);
    EXPECT_FALSE(holdsAny(locked.errors, {"new-secret", "x-secret"})) << locked.errors.toStdString();
}

TEST(KeychainCredentialStore, AJobPastTheTimeLimitMakesTheStoreUnavailable)
{
    std::string missing;
    if (!haveSecretService(&missing))
        GTEST_SKIP() << missing << " is not installed";
    PrivateHome home;
    // No D-Bus round trip ends within a millisecond; the abandoned job then
    // finishes while the probe waits, and must find nothing of the store.
    const ProbeResult result = runInKeyringSession(home, true,
        {{"--timeout-ms", "1", "available", "set", "alice", "late-secret", "get", "alice", "wait", "1500"},
         {"get", "alice"}});
    ASSERT_TRUE(result.finished) << result.errors.toStdString();
    ASSERT_EQ(0, result.exitCode) << result.errors.toStdString();
    EXPECT_EQ(lines({"available no", "set alice failed", "get alice none", "get alice none"}), result.output);
}

TEST(KeychainCredentialStore, NoSessionBusMeansUnavailableQuicklyAndNoFile)
{
    PrivateHome home;
    QProcessEnvironment env = home.environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path("runtime") + "/no-bus-here");
    // A job's limit far above what a loaded machine adds to the run: the six
    // calls take at most one limit, not one each.
    const int limitMs = 30000;
    const ProbeResult result = run(probePath(),
        {"--timeout-ms", QString::number(limitMs), "available", "set", "alice", "alpha-secret", "get", "alice",
         "setlast", "last-secret", "last", "remove", "alice"},
        env, 4 * limitMs);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(0, result.exitCode) << result.errors.toStdString();
    EXPECT_EQ(lines({"available no", "set alice failed", "get alice none", "setlast failed", "last none",
                     "remove alice failed"}),
              result.output);
    EXPECT_LT(result.elapsedMs, 2 * limitMs) << "within the time limit of one job";
    EXPECT_EQ(QStringList(), home.files());
    EXPECT_FALSE(holdsAny(result.errors, {"alpha-secret", "last-secret"})) << result.errors.toStdString();
}
