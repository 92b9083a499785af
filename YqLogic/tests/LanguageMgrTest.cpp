// The language manager over a program folder of the test's own, with
// translation files made by lrelease at build time.
#include "ClientWorld.h"
#include "LanguageMgr.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

using namespace yq_test;

namespace {

class FolderLanguageMgr : public LanguageMgr
{
public:
    explicit FolderLanguageMgr(const QString& folder) : _folder(folder) {}

protected:
    QString baseDir() const override { return _folder; }

private:
    QString _folder;
};

// The .qm files lrelease made from the tests' .ts files.
QString built(const QString& name)
{
    return QString::fromStdString(testing_support::workDir()) + "/yqlogic_translations/" + name;
}

void install(const QTemporaryDir& dir, const QStringList& names)
{
    QDir().mkpath(dir.path() + "/translation/client");
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(built(name), dir.path() + "/translation/client/" + name)) << name.toStdString();
}

void setCode(const QTemporaryDir& dir, const QString& code)
{
    QSettings settings(dir.path() + "/params.ini", QSettings::IniFormat);
    settings.setValue("language/currentLanCode", code);
}

} // namespace

TEST(LanguageMgr, AnEmptySettingTakesTheSystemLocaleAndWritesItBack)
{
    QTemporaryDir dir;
    FolderLanguageMgr mgr(dir.path());
    mgr.init(qApp);
    EXPECT_EQ(QLocale::system().name(), mgr.curCode());
    QSettings settings(dir.path() + "/params.ini", QSettings::IniFormat);
    EXPECT_EQ(QLocale::system().name(), settings.value("language/currentLanCode").toString());
    EXPECT_TRUE(mgr.suportedLanguages().isEmpty()) << "no translation folder";
}

TEST(LanguageMgr, InstalledTranslationNamesTheLanguagesAndOnlyKnownCodesAreOffered)
{
    QTemporaryDir dir;
    install(dir, {"de_DE.qm", "qt_de_DE.qm", "xx_XX.qm"});
    setCode(dir, "de_DE");
    {
        FolderLanguageMgr mgr(dir.path());
        mgr.init(qApp);
        EXPECT_EQ("de_DE", mgr.curCode());
        // The table's names come through the installed translation.
        EXPECT_EQ("Deutsch", mgr.curLanguage());
        EXPECT_EQ("Englisch", mgr.codeToLan("en_US"));
        EXPECT_EQ("de_DE", mgr.lanToCode("Deutsch"));
        EXPECT_EQ((QStringList{"Deutsch"}), mgr.suportedLanguages());
        // The list is built once.
        install(dir, {"fr_FR.qm"});
        EXPECT_EQ((QStringList{"Deutsch"}), mgr.suportedLanguages());
        EXPECT_EQ("Fenster", QCoreApplication::translate("QMdiSubWindow", "Window")) << "Qt's own file";
    }
    // The translators leave with the manager.
    EXPECT_EQ("English", QCoreApplication::translate("LanguageMgr", "English"));
}

TEST(LanguageMgr, UntranslatedTableAndAnUnlistedCode)
{
    QTemporaryDir dir;
    install(dir, {"xx_XX.qm", "fr_FR.qm", "de_DE.qm"});
    setCode(dir, "xx_XX");
    FolderLanguageMgr mgr(dir.path());
    mgr.init(qApp);
    EXPECT_EQ("xx_XX", mgr.curCode());
    EXPECT_EQ("", mgr.curLanguage());
    EXPECT_EQ("af_ZA", mgr.lanToCode("Dutch"));
    EXPECT_EQ("", mgr.codeToLan("xx_XX"));
    EXPECT_EQ("", mgr.lanToCode("Klingon"));
    EXPECT_EQ((QStringList{"French", "German"}), mgr.suportedLanguages());
}

// Stored codes that are not locale names read as an empty key. Traps lie
// where such a code, or the translator shortening a path at "_" and ".",
// would reach outside the translation folder: none may be loaded.
TEST(LanguageMgr, OnlyLocaleNamesChooseTheTranslation)
{
    const QString system = QLocale::system().name();
    const struct {
        QString stored;
        QString used;
        QString language;
    } cases[] = {
        {"de_DE", "de_DE", "Deutsch"},
        {"de", "de", ""},
        {"fil", "fil", ""},
        {"fr_FR", "fr_FR", "French"},
        {"", system, ""},
        {"../x", system, ""},
        {"en_US/../../etc", system, ""},
        {"de_DE/../../x", system, ""},
        {QString(300, QChar('a')), system, ""},
        {QString("de") + QChar(0) + "_DE", system, ""},
        {"de DE", system, ""},
        {"de_DE ", system, ""},
        {"DE_de", system, ""},
        {"de_DEU", system, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.left(40).toStdString());
        QTemporaryDir root;
        const QString base = root.path() + "/base_dir";
        QDir().mkpath(base + "/translation/client");
        ASSERT_TRUE(QFile::copy(built("de_DE.qm"), base + "/translation/client/de_DE.qm"));
        for (const QString& trap : {base + "/translation/x.qm", base + "/translation/etc.qm", root.path() + "/base.qm"})
            ASSERT_TRUE(QFile::copy(built("fr_FR.qm"), trap));
        QSettings(base + "/params.ini", QSettings::IniFormat).setValue("language/currentLanCode", c.stored);

        FolderLanguageMgr mgr(base);
        mgr.init(qApp);
        EXPECT_EQ(c.used, mgr.curCode());
        if (!c.language.isEmpty()) {
            EXPECT_EQ(c.language, mgr.curLanguage());
        }
        EXPECT_EQ("French", QCoreApplication::translate("LanguageMgr", "French")) << "a trap was loaded";
        if (c.used == system && system != c.stored) {
            QSettings settings(base + "/params.ini", QSettings::IniFormat);
            EXPECT_EQ(system, settings.value("language/currentLanCode").toString()) << "written back as for an empty key";
        }
    }
}

// What the options page shows as the language: the current one only where
// its translation is in use, else the English the texts are in.
TEST(LanguageMgr, TheLanguageInUseIsEnglishWhereNoTranslationLoaded)
{
    struct Case {
        const char* code;
        const char* inUse;
    };
    const Case table[] = {
        {"de_DE", "Deutsch"}, // installed
        {"fr_FR", "English"}, // in the table, no file
        {"C", "English"},     // the C locale names no language
        {"xx_XX", "English"}, // a file, but no language of the table
    };
    QTemporaryDir dir;
    install(dir, {"de_DE.qm", "xx_XX.qm"});
    for (const Case& c : table) {
        SCOPED_TRACE(c.code);
        setCode(dir, c.code);
        FolderLanguageMgr mgr(dir.path());
        mgr.init(qApp);
        EXPECT_EQ(c.inUse, mgr.languageInUse());
    }
}
