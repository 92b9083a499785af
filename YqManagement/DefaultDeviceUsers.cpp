#include "DefaultDeviceUsers.h"

#include <KeychainCredentialStore.h>

#include <qd/QdBase.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

#include <cstring>

namespace {

const char* const kArray = "DefaultUserInfo";
const char* const kUserKey = "Username";
const char* const kPasswordKey = "Password";

QMutex g_placesMutex;
QString g_defaultFolder;
DefaultDeviceUsers::StoreProvider g_storeProvider;

QString GetPath()
{
    {
        QMutexLocker lock(&g_placesMutex);
        if (!g_defaultFolder.isEmpty())
            return g_defaultFolder;
    }
    return QCoreApplication::applicationDirPath();
}

// A hand-written value may read as a list (commas) or bytes; it stands for
// the text it was written as.
QString textOf(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Stores text cut to the field; a cut value gets a debug line (never the
// value: it may be a password).
void store(char* field, size_t width, const QString& text, int entry, const char* what)
{
    // The field is a zero-terminated text: a zero in the value ends it.
    QByteArray bytes = text.toUtf8();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (static_cast<size_t>(bytes.size()) >= width)
        qDebug("usercfig.ini: entry %d: the %s is longer than %d bytes and was cut", entry + 1, what,
               static_cast<int>(width - 1));
    qd::writeText(field, width, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The count of the array, or -1 when it is missing or damaged.
int arraySize(QSettings& settings)
{
    const QString key = QStringLiteral("%1/size").arg(QLatin1String(kArray));
    if (!settings.contains(key))
        return -1;
    bool ok = false;
    const int size = textOf(settings.value(key)).trimmed().toInt(&ok);
    if (!ok || size < 0 || size > DefaultDeviceUsers::kMaxEntries) {
        qDebug("usercfig.ini: the count of default users is damaged; no entry is read");
        return -1;
    }
    return size;
}

bool hasPassword(const __tagLoginUserInfo& user)
{
    return user.password[0] != '\0';
}

} // namespace

const char* const DefaultDeviceUsers::kFileName = "usercfig.ini";
const char* const DefaultDeviceUsers::kCredentialService = "Wardex default device users";

QString DefaultDeviceUsers::filePath()
{
    return GetPath() + QLatin1Char('/') + QLatin1String(kFileName);
}

void DefaultDeviceUsers::setDefaultFolder(const QString& folder)
{
    QMutexLocker lock(&g_placesMutex);
    g_defaultFolder = folder;
}

std::unique_ptr<CredentialStore> DefaultDeviceUsers::openStore()
{
    {
        QMutexLocker lock(&g_placesMutex);
        if (g_storeProvider)
            return g_storeProvider();
    }
    return std::make_unique<KeychainCredentialStore>(QLatin1String(kCredentialService));
}

void DefaultDeviceUsers::setStoreProvider(StoreProvider provider)
{
    QMutexLocker lock(&g_placesMutex);
    g_storeProvider = std::move(provider);
}

QString DefaultDeviceUsers::account(const QString& path, int index)
{
    return QFileInfo(path).absoluteFilePath() + QLatin1Char('#') + QString::number(index + 1);
}

std::vector<__tagLoginUserInfo> DefaultDeviceUsers::read(const QString& path, CredentialStore* store)
{
    std::vector<__tagLoginUserInfo> users;
    if (!QFileInfo::exists(path))
        return users;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const int size = arraySize(settings);
    if (size < 1)
        return users;
    settings.beginReadArray(QLatin1String(kArray));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        __tagLoginUserInfo user;
        qd::zeroFill(user);
        ::store(user.userName, sizeof(user.userName), textOf(settings.value(QLatin1String(kUserKey))), i,
                "user name");
        // A clear-text value is what the file says; otherwise the store.
        QString password = textOf(settings.value(QLatin1String(kPasswordKey)));
        if (password.isEmpty() && store != nullptr)
            store->password(account(path, i), &password);
        ::store(user.password, sizeof(user.password), password, i, "password");
        users.push_back(user);
    }
    settings.endArray();
    return users;
}

std::vector<__tagLoginUserInfo> DefaultDeviceUsers::readDefault()
{
    std::unique_ptr<CredentialStore> store = openStore();
    return read(filePath(), store.get());
}

DefaultDeviceUsers::SaveResult DefaultDeviceUsers::save(const QString& path,
                                                        const std::vector<__tagLoginUserInfo>& users,
                                                        CredentialStore* store)
{
    bool needStore = false;
    for (const __tagLoginUserInfo& user : users)
        needStore = needStore || hasPassword(user);
    if (needStore && (store == nullptr || !store->isAvailable()))
        return SaveResult::NoStore;

    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const int count = static_cast<int>(users.size());
    for (int i = 0; i < count && store != nullptr; ++i) {
        const __tagLoginUserInfo& user = users[static_cast<size_t>(i)];
        const QString name = account(path, i);
        // An entry without a password drops what the store may hold; a
        // store that cannot be reached holds nothing to drop.
        if (!hasPassword(user)) {
            store->removePassword(name);
            continue;
        }
        if (!store->setPassword(name, QString::fromStdString(qd::readText(user.password))))
            return SaveResult::NoStore;
    }

    settings.beginWriteArray(QLatin1String(kArray), count);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QLatin1String(kUserKey),
                          QString::fromStdString(qd::readText(users[static_cast<size_t>(i)].userName)));
    }
    settings.endArray();
    // No password stays in the file, not even under an entry past the
    // count (whose keys the count hides); those entries' passwords leave
    // the store too.
    settings.beginGroup(QLatin1String(kArray));
    for (const QString& entry : settings.childGroups()) {
        bool numbered = false;
        const int number = entry.toInt(&numbered);
        settings.remove(entry + QLatin1Char('/') + QLatin1String(kPasswordKey));
        if (numbered && number > count && number <= kMaxEntries && store != nullptr)
            store->removePassword(account(path, number - 1));
    }
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qDebug("usercfig.ini: the default users could not be written");
        return SaveResult::FileError;
    }
    return SaveResult::Saved;
}
