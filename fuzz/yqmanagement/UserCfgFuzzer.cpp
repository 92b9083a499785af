// usercfig.ini as a hand (or a damaged disk) may leave it: every entry read
// has bounded, terminated UTF-8 texts, and saving what was read and reading
// it again gives the same entries with no password key left in the file.
#include <DefaultDeviceUsers.h>

#include <MemoryCredentialStore.h>

#include <qd/QdBase.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool validUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toUtf8() ==
           QByteArray(text.data(), static_cast<int>(text.size()));
}

void checkField(const char* field, size_t width)
{
    const size_t length = strnlen(field, width);
    if (length >= width)
        std::abort();
    if (!validUtf8(std::string(field, length)))
        std::abort();
}

QString scratch()
{
    static const QString folder = [] {
        const QString path = QDir::tempPath() + "/usercfg-fuzz-" + QString::number(getpid());
        QDir().mkpath(path);
        return path;
    }();
    // A new name each time: the settings reader keeps files it parsed.
    static unsigned long long run = 0;
    return folder + "/usercfig-" + QString::number(++run) + ".ini";
}

void write(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratch();
    write(path, data, size);
    MemoryCredentialStore store;
    store.setPassword(DefaultDeviceUsers::account(path, 0), QStringLiteral("stored-one"));
    const std::vector<__tagLoginUserInfo> users = DefaultDeviceUsers::read(path, &store);
    if (users.size() > static_cast<size_t>(DefaultDeviceUsers::kMaxEntries))
        std::abort();
    for (const __tagLoginUserInfo& user : users) {
        checkField(user.userName, sizeof(user.userName));
        checkField(user.password, sizeof(user.password));
    }

    const QString again = scratch();
    MemoryCredentialStore kept;
    if (DefaultDeviceUsers::save(again, users, &kept) != DefaultDeviceUsers::SaveResult::Saved)
        std::abort();
    const std::vector<__tagLoginUserInfo> back = DefaultDeviceUsers::read(again, &kept);
    if (back.size() != users.size())
        std::abort();
    for (size_t i = 0; i < users.size(); ++i) {
        if (std::memcmp(&back[i], &users[i], sizeof(users[i])) != 0)
            std::abort();
    }
    // No password is left in the file: no key of that name under any entry.
    QSettings saved(again, QSettings::IniFormat);
    for (const QString& key : saved.allKeys()) {
        if (key.endsWith(QLatin1String("/Password")))
            std::abort();
    }
    QFile::remove(path);
    QFile::remove(again);
    return 0;
}
