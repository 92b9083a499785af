/*
 * Reads and writes the client's settings as text under fixed keys, with one getter and mostly one
 * setter for each option. The getters go through readText, which turns anything but plain text
 * into the fallback; readBool adds the two accepted words on top. The setters go through write,
 * which flushes at once. An object holds nothing but the file's path, settled when it is
 * constructed, which is why even the setters are const.
 */
#include "ClientParams.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QVariant>

namespace {

// The part before the slash is the section of the INI file, the rest the key in it. Changing one
// of these loses the value users have already stored.
const char* const kRememberPsw = "normal/rememberPsw";
const char* const kAutoLogin = "normal/autoLogin";
const char* const kLanguageCode = "language/currentLanCode";
const char* const kSnapshotPath = "normal/snapshotPicPath";
const char* const kExportPath = "normal/exportVideoPath";
const char* const kLocalRecordPath = "normal/localRecordPath";
const char* const kAutoSwitchBitStream = "normal/autoSwitchBitStream";
const char* const kConnectDeviceDirectly = "normal/connectDeviceDirectly";
const char* const kShowGuide = "userData/showGuide";
const char* const kLastViewNodeGuid = "userData/lastViewNodeGUID";
const char* const kViewCarouseling = "userData/isViewCarouseling";
const char* const kP2pWebHost = "normal/p2pWebHost";
const char* const kTileReconnectMs = "normal/tileReconnectMs";
const char* const kGisTileUrl = "gis/tileUrl";
const char* const kGisTileFolder = "gis/tileFolder";

QString& defaultFolderOverride()
{
    // Created at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static QString folder;
    return folder;
}

QString defaultFolder()
{
    const QString& folder = defaultFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString homeFolder(const char* name)
{
    return QDir::homePath() + "/" + name;
}

} // namespace

ClientParams::ClientParams() : ClientParams(defaultFolder())
{
}

void ClientParams::setDefaultFolder(const QString& folder)
{
    // Objects constructed earlier keep the path they already have; only later default-constructed
    // ones use this folder.
    defaultFolderOverride() = folder;
}

ClientParams::ClientParams(const QString& folder) : _path(folder + "/params.ini")
{
}

QString ClientParams::filePath() const
{
    return _path;
}

bool ClientParams::isLocaleName(const QString& code)
{
    // Anchored at both ends, so separators and dots cannot get in: "en_US" and "de" match,
    // "en-US", "EN" and "../de" do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    return pattern.match(code).hasMatch();
}

// Only the words Qt itself writes count: QVariant would take any other
// non-empty text, "no" included, as true.
bool ClientParams::readBool(const char* key, bool fallback) const
{
    // An absent key gives an empty text, which matches neither word and so ends at the fallback. "
    // True " reads as true, while "1" gives the fallback.
    const QString text = readText(key, QString()).trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

QString ClientParams::readText(const char* key, const QString& fallback) const
{
    // The settings status is no test of the file: Qt keeps parsed files
    // across settings objects and reports a format error only to the first.
    // What the reader cannot take is simply absent.
    const QSettings settings(_path, QSettings::IniFormat);
    // A missing key gives an invalid variant, which the type check below also turns into the
    // fallback.
    const QVariant value = settings.value(QLatin1String(key));
    // An unquoted comma makes a list, an "@" form some other type: neither
    // is a value this file holds.
    if (value.type() != QVariant::String)
        return fallback;
    return value.toString();
}

void ClientParams::write(const char* key, const QString& value) const
{
    QSettings settings(_path, QSettings::IniFormat);
    settings.setValue(QLatin1String(key), value);
    // Writes the change to disk now, so that the next reader, in whichever library, finds it.
    settings.sync();
}

void ClientParams::writeBool(const char* key, bool value) const
{
    // These are exactly the words readBool accepts; another spelling would read back as the
    // fallback.
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool ClientParams::rememberPassword() const
{
    return readBool(kRememberPsw, false);
}

void ClientParams::setRememberPassword(bool on) const
{
    writeBool(kRememberPsw, on);
}

bool ClientParams::autoLogin() const
{
    return readBool(kAutoLogin, false);
}

void ClientParams::setAutoLogin(bool on) const
{
    writeBool(kAutoLogin, on);
}

QString ClientParams::languageCode() const
{
    const QString code = readText(kLanguageCode, QString());
    // The setter stores a code unchecked, so the form is tested here at each read, which also
    // covers a file edited by hand.
    if (!isLocaleName(code))
        return QString();
    return code;
}

void ClientParams::setLanguageCode(const QString& code) const
{
    write(kLanguageCode, code);
}

QString ClientParams::snapshotFolder() const
{
    // The fallback is built anew on each call and never written to the file, so it follows the
    // current home folder.
    return readText(kSnapshotPath, homeFolder("Picture"));
}

void ClientParams::setSnapshotFolder(const QString& folder) const
{
    write(kSnapshotPath, folder);
}

QString ClientParams::exportFolder() const
{
    return readText(kExportPath, homeFolder("Export"));
}

void ClientParams::setExportFolder(const QString& folder) const
{
    write(kExportPath, folder);
}

const char* const ClientParams::kDefaultP2pWebHost = "cloud.quendra.com";

QString ClientParams::gisTileUrl() const
{
    return readText(kGisTileUrl, QString());
}

QString ClientParams::gisTileFolder() const
{
    return readText(kGisTileFolder, QString());
}

QString ClientParams::p2pWebHost() const
{
    return readText(kP2pWebHost, QLatin1String(kDefaultP2pWebHost));
}

int ClientParams::tileReconnectMs() const
{
    bool number = false;
    const int ms = readText(kTileReconnectMs, QString()).trimmed().toInt(&number);
    // The upper limit is one hour. "5000" gives 5000; "0", "3600001", "abc" or an absent key gives
    // the default of 20000, and so does a number too large for an int.
    return number && ms >= 1 && ms <= 3600000 ? ms : kDefaultTileReconnectMs;
}

QString ClientParams::localRecordFolder() const
{
    return readText(kLocalRecordPath, homeFolder("Record"));
}

void ClientParams::setLocalRecordFolder(const QString& folder) const
{
    write(kLocalRecordPath, folder);
}

bool ClientParams::autoSwitchBitStream() const
{
    return readBool(kAutoSwitchBitStream, false);
}

void ClientParams::setAutoSwitchBitStream(bool on) const
{
    writeBool(kAutoSwitchBitStream, on);
}

bool ClientParams::connectDeviceDirectly() const
{
    return readBool(kConnectDeviceDirectly, false);
}

void ClientParams::setConnectDeviceDirectly(bool on) const
{
    writeBool(kConnectDeviceDirectly, on);
}

bool ClientParams::showGuide() const
{
    return readBool(kShowGuide, false);
}

void ClientParams::setShowGuide(bool on) const
{
    writeBool(kShowGuide, on);
}

QString ClientParams::lastViewNodeGuid() const
{
    return readText(kLastViewNodeGuid, QString());
}

void ClientParams::setLastViewNodeGuid(const QString& guid) const
{
    write(kLastViewNodeGuid, guid);
}

bool ClientParams::viewCarouseling() const
{
    return readBool(kViewCarouseling, false);
}

void ClientParams::setViewCarouseling(bool on) const
{
    writeBool(kViewCarouseling, on);
}
