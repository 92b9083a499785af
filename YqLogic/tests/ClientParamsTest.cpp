// The client's settings file in a folder of the test's own, with the home
// folder pointed at a private one.
#include "ClientParams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Points HOME at a folder of the test while it lives.
class HomeOverride
{
public:
    // The old value and whether there was one are kept apart, because qgetenv returns an empty
    // array for an unset variable and for an empty one alike.
    explicit HomeOverride(const QString& home) : _saved(qgetenv("HOME")), _had(qEnvironmentVariableIsSet("HOME"))
    {
        qputenv("HOME", home.toLocal8Bit());
    }
    // Puts the variable back as it was, unset if it was unset. Nested overrides unwind in reverse
    // order, so the inner one gives back the outer one's folder.
    ~HomeOverride()
    {
        if (_had)
            qputenv("HOME", _saved);
        else
            qunsetenv("HOME");
    }

private:
    QByteArray _saved;
    bool _had;
};

// Lists files and folders at any depth, hidden ones included, so a stray dot file or an empty
// folder shows up as well.
QStringList entriesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Returns void because ASSERT_TRUE can only be used in such functions. The file is closed, and so
// written out, when the function returns and before any settings object reads it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Every getter against its default.
void expectDefaults(const ClientParams& params, const QString& home, const std::string& context)
{
    // Adds the context to each failure below, so that a failing getter can be traced to its case.
    SCOPED_TRACE(context);
    EXPECT_FALSE(params.rememberPassword());
    EXPECT_FALSE(params.autoLogin());
    EXPECT_EQ(QString(), params.languageCode());
    // The three folders are compared with the folder passed in, so HOME must point there while
    // this runs.
    EXPECT_EQ(home + "/Picture", params.snapshotFolder());
    EXPECT_EQ(home + "/Export", params.exportFolder());
    EXPECT_EQ(home + "/Record", params.localRecordFolder());
    EXPECT_FALSE(params.autoSwitchBitStream());
    EXPECT_FALSE(params.connectDeviceDirectly());
    EXPECT_FALSE(params.showGuide());
    EXPECT_EQ(QString(), params.lastViewNodeGuid());
    EXPECT_FALSE(params.viewCarouseling());
}

} // namespace

TEST(ClientParams, MissingFileReadsDefaultsUnderHomeAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(home));
    HomeOverride homeOverride(home);
    // The program folder is never made. The settings must cope with a path whose folder does not
    // exist.
    const ClientParams params(dir.path() + "/program");
    EXPECT_EQ(dir.path() + "/program/params.ini", params.filePath());
    expectDefaults(params, home, "missing file");
    // The home folder made above is the only entry, so reading created neither params.ini nor the
    // program folder.
    EXPECT_EQ(QStringList{home}, entriesBelow(dir.path()));

    // The folder defaults follow the home folder at each read.
    const QString otherHome = dir.path() + "/other";
    // Overrides the first one until the test ends. The same params object must now answer with the
    // new folder, so it may not have kept the old one.
    HomeOverride second(otherHome);
    EXPECT_EQ(otherHome + "/Record", params.localRecordFolder());
}

TEST(ClientParams, FirstWriteCreatesTheFileWithThatKeyOnly)
{
    QTemporaryDir dir;
    const ClientParams params(dir.path());
    params.setAutoLogin(true);
    ASSERT_TRUE(QFile::exists(params.filePath()));
    // Reads the file through Qt directly, so the key and the stored text are checked without
    // relying on the getters.
    QSettings raw(params.filePath(), QSettings::IniFormat);
    EXPECT_EQ(QStringList{"normal/autoLogin"}, raw.allKeys());
    EXPECT_EQ("true", raw.value("normal/autoLogin").toString());
}

// Each case writes one setting, reads it back through its getter and then looks at the raw file
// for the key and the text.
TEST(ClientParams, EveryKeyRoundTripsUnderItsOwnName)
{
    struct Case {
        const char* key;
        QString stored;
        std::function<void(const ClientParams&)> write;
        std::function<QString(const ClientParams&)> read;
    };
    auto text = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // The three paths hold characters with a meaning in INI files: a comma separates list entries,
    // a semicolon starts a comment and a leading @ marks a typed value. They must come back
    // unchanged, as must the accented letters.
    const QString snapshot = QStringLiteral("/media/Snap, shots/été");
    const QString exports = QStringLiteral("/srv/export;=[x]");
    const QString records = QStringLiteral("@Record \"quoted\"");
    const Case cases[] = {
        {"normal/rememberPsw", "true", [](auto& p) { p.setRememberPassword(true); },
         [&](auto& p) { return text(p.rememberPassword()); }},
        {"normal/autoLogin", "true", [](auto& p) { p.setAutoLogin(true); },
         [&](auto& p) { return text(p.autoLogin()); }},
        {"language/currentLanCode", "zh_CN", [](auto& p) { p.setLanguageCode("zh_CN"); },
         [](auto& p) { return p.languageCode(); }},
        {"normal/snapshotPicPath", snapshot, [&](auto& p) { p.setSnapshotFolder(snapshot); },
         [](auto& p) { return p.snapshotFolder(); }},
        {"normal/exportVideoPath", exports, [&](auto& p) { p.setExportFolder(exports); },
         [](auto& p) { return p.exportFolder(); }},
        {"normal/localRecordPath", records, [&](auto& p) { p.setLocalRecordFolder(records); },
         [](auto& p) { return p.localRecordFolder(); }},
        {"normal/autoSwitchBitStream", "true", [](auto& p) { p.setAutoSwitchBitStream(true); },
         [&](auto& p) { return text(p.autoSwitchBitStream()); }},
        {"normal/connectDeviceDirectly", "true", [](auto& p) { p.setConnectDeviceDirectly(true); },
         [&](auto& p) { return text(p.connectDeviceDirectly()); }},
        {"userData/showGuide", "true", [](auto& p) { p.setShowGuide(true); },
         [&](auto& p) { return text(p.showGuide()); }},
        {"userData/lastViewNodeGUID", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
         [](auto& p) { p.setLastViewNodeGuid("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"); },
         [](auto& p) { return p.lastViewNodeGuid(); }},
        {"userData/isViewCarouseling", "true", [](auto& p) { p.setViewCarouseling(true); },
         [&](auto& p) { return text(p.viewCarouseling()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A folder for each case, so that allKeys() can be compared with the one key just written.
        QTemporaryDir dir;
        const ClientParams params(dir.path());
        c.write(params);
        EXPECT_EQ(c.stored, c.read(params));
        QSettings raw(params.filePath(), QSettings::IniFormat);
        EXPECT_EQ(QStringList{c.key}, raw.allKeys());
        EXPECT_EQ(c.stored, raw.value(c.key).toString());
    }

    // A boolean goes back to false, and keys leave each other alone.
    QTemporaryDir dir;
    const ClientParams params(dir.path());
    params.setRememberPassword(true);
    params.setShowGuide(true);
    // Only this key may change. showGuide was set in between and has to stay true.
    params.setRememberPassword(false);
    EXPECT_FALSE(params.rememberPassword());
    EXPECT_TRUE(params.showGuide());
}

// Each case puts unusable content in the file. The getters must fall back to the same defaults as
// with no file at all.
TEST(ClientParams, BadContentReadsAsDefaults)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/home";
    HomeOverride homeOverride(home);
    // Words such as yes, on and 1 do not count as true, and a value that parses as a list or a
    // typed value is not turned into text: the default is used instead.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"words that are not booleans",
         "[normal]\nrememberPsw=yes\nautoLogin=1\nautoSwitchBitStream=on\nconnectDeviceDirectly=\n"
         "[userData]\nshowGuide=truth\nisViewCarouseling=\"true false\"\n"},
        {"lists and typed values where text belongs",
         "[normal]\nsnapshotPicPath=a, b\nexportVideoPath=@ByteArray(x)\nlocalRecordPath=@Variant(\\0\\0\\0\\x7f)\n"
         "[language]\ncurrentLanCode=de, DE\n[userData]\nlastViewNodeGUID=1, 2, 3\n"},
        {"garbage lines", "\x01\x02\xff\xfe garbage\nno equals sign here\n=\nrememberPsw\n"},
    };
    for (const auto& c : cases) {
        // Replaces the content of the last case, and a new ClientParams then reads it.
        writeFile(dir.path() + "/params.ini", c.content);
        expectDefaults(ClientParams(dir.path()), home, c.name);
    }

    // Unreadable: a folder stands where the file belongs; writing into it
    // fails without a word.
    QTemporaryDir blocked;
    // A folder called params.ini can be neither read nor written as a file, whatever rights the
    // user has.
    ASSERT_TRUE(QDir().mkpath(blocked.path() + "/params.ini"));
    const ClientParams params(blocked.path());
    // The setters return nothing, so the failed writes show only in the getters, which must still
    // give the defaults and not the values set here.
    params.setAutoLogin(true);
    params.setSnapshotFolder("/x");
    expectDefaults(params, home, "unreadable file");
}

// Whole numbers from 1 to 3600000 are taken as they are. Anything else gives 20000.
TEST(ClientParams, TileReconnectTimeIsAWholeNumberOfMillisecondsWithinItsRange)
{
    QTemporaryDir dir;
    EXPECT_EQ(20000, ClientParams(dir.path()).tileReconnectMs()) << "missing file";
    // Both ends of the range are covered: 1 and 3600000 are kept, while 0 and 3600001 give the
    // default and are not moved to the nearest limit. Fractions are refused, not rounded, and
    // blanks around a number do no harm.
    const struct {
        QByteArray value;
        int ms;
    } cases[] = {{"3000", 3000}, {" 1 ", 1}, {"3600000", 3600000}, {"0", 20000},      {"-5", 20000},
                 {"3600001", 20000}, {"2.5", 20000}, {"fast", 20000},  {"", 20000}};
    // A folder each: Qt's settings keep a file they parsed.
    int n = 0;
    for (const auto& c : cases) {
        const QString folder = dir.path() + "/" + QString::number(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + "/params.ini", "[normal]\ntileReconnectMs=" + c.value + "\n");
        EXPECT_EQ(c.ms, ClientParams(folder).tileReconnectMs()) << c.value.toStdString();
    }
}
