// The language manager in a working directory of the test's own, with the
// library's resource file registered.
#include "LanguageMgr.h"
#include "LmTestSupport.h"

#include <QApplication>
#include <QResource>
#include <QSettings>

using namespace lm_test;

namespace {

// Counts the translators installed on and removed from the application.
class LanguageChanges : public QObject {
public:
    // Qt sends the application object a LanguageChange event when a translator with content is
    // installed or removed, so counting these events counts the translators.
    LanguageChanges() { qApp->installEventFilter(this); }
    ~LanguageChanges() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of other objects too, so those not
        // addressed to qApp itself are left out. Returning false lets each event go on to its
        // receiver.
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

class LmLanguageMgr : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QResource::registerResource(rcc())); }
    void TearDown() override { QResource::unregisterResource(rcc()); }
    static QString rcc() { return QCoreApplication::applicationDirPath() + "/Resources/Client/default.rcc"; }

    // Call this before the manager is made. The local QSettings writes params.ini when it goes out
    // of scope, so the code is on disk by the time this returns.
    void setCode(const WorkingDir& dir, const QString& code)
    {
        QSettings settings(dir.path() + "/params.ini", QSettings::IniFormat);
        settings.setValue("language/currentLanCode", code);
    }
};

} // namespace

TEST_F(LmLanguageMgr, WithoutSettingsEnglishIsInstalledAlone)
{
    WorkingDir dir;
    LanguageChanges changes;
    // Held by pointer so that the manager can be destroyed while the event counter is still
    // listening.
    auto mgr = std::make_unique<LanguageMgr>();
    EXPECT_EQ("en_US", mgr->currentLanCode());
    mgr->init(qApp);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ("en_US", mgr->currentLanCode());
    EXPECT_EQ("English", mgr->currentLan());
    EXPECT_EQ((QStringList{"Chinese Simplified", "English"}), mgr->suportedLanguages());
    EXPECT_EQ("zh_CN", mgr->coverToLanCode("Chinese Simplified"));
    EXPECT_EQ("", mgr->coverToLanCode("Klingon"));
    // The key is only read.
    EXPECT_FALSE(QFile::exists(dir.path() + "/params.ini"));

    // The list is kept once made, whatever the table says later.
    QStringList& kept = mgr->suportedLanguages();
    // A second call must neither replace the list nor append to it: the reference stays the same
    // and the size stays 2.
    mgr->createSuportedLanguages();
    EXPECT_EQ(&kept, &mgr->suportedLanguages());
    EXPECT_EQ(2, kept.size());
    mgr.reset();
    // One event for installing the English translator and one for removing it.
    EXPECT_EQ(2, changes.count) << "the translator leaves with the manager";
}

TEST_F(LmLanguageMgr, ChineseInstallsBothCataloguesAndTranslatesTheTable)
{
    WorkingDir dir;
    setCode(dir, "zh_CN");
    LanguageChanges changes;
    LanguageMgr mgr;
    mgr.init(qApp);
    // Two translators give two events: one for the client's own texts and one for Qt's.
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ("zh_CN", mgr.currentLanCode());
    const QString chinese = QString::fromUtf8("简体中文");
    const QString english = QString::fromUtf8("英语");
    EXPECT_EQ(chinese, mgr.currentLan());
    EXPECT_EQ("zh_CN", mgr.coverToLanCode(chinese));
    EXPECT_EQ("en_US", mgr.coverToLanCode(english));
    // The table is looked up by the translated names, so the English name finds nothing once its
    // Chinese form stands in its place.
    EXPECT_EQ("", mgr.coverToLanCode("English"));
    QStringList sorted{chinese, english};
    sorted.sort(Qt::CaseSensitive);
    EXPECT_EQ(sorted, mgr.suportedLanguages());
    // Qt's own texts come from the catalogue it names.
    EXPECT_EQ(QString::fromUtf8("确定"), QCoreApplication::translate("QPlatformTheme", "OK"));
}

TEST_F(LmLanguageMgr, AnotherCodeInstallsNothingButKeepsTheTable)
{
    WorkingDir dir;
    setCode(dir, "de_DE");
    LanguageChanges changes;
    LanguageMgr mgr;
    mgr.init(qApp);
    // No catalogue goes with this code, so no translator is installed. The code itself is kept as
    // read, but no table entry carries it, which leaves the language name empty.
    EXPECT_EQ(0, changes.count);
    EXPECT_EQ("de_DE", mgr.currentLanCode());
    EXPECT_EQ("", mgr.currentLan());
    EXPECT_EQ("zh_CN", mgr.coverToLanCode("Chinese Simplified"));
    EXPECT_EQ("en_US", mgr.coverToLanCode("English"));
}
