// The library in a program folder without its resource file: init reports
// the failure in a message box each time, and the skin comes out empty.
#include "LanguageMgr.h"
#include "LmLogic.h"
#include "LmTestSupport.h"
#include "SkinMgr.h"

#include <DialogAnswerer.h>

#include <QApplication>
#include <QMessageBox>
#include <QMovie>

#include <memory>

using namespace lm_test;

namespace {

struct BoxSeen {
    QString title;
    QString text;
    int buttons = 0;
};

// What a box showed: its title, text and standard buttons.
BoxSeen seenOf(const AskedDialog& box)
{
    int standard = 0;
    for (const DialogMessage::Button& button : box.message.buttons)
        standard |= button.standard;
    return BoxSeen{box.title, box.text, standard};
}

} // namespace

TEST(LmNoResource, InitShowsTheBoxOnEveryTryAndReturnsFalse)
{
    WorkingDir dir;
    const QString path = QCoreApplication::applicationDirPath() + "/Resources/Client/default.rcc";
    ASSERT_FALSE(QFile::exists(path));
    std::vector<BoxSeen> seen;
    DialogAnswerer dialogs;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        dialogs.then(DialogAnswer::pressIndex(0));
        EXPECT_FALSE(LmLogic::instance()->init(qApp)) << attempt;
        ASSERT_EQ(static_cast<size_t>(attempt), static_cast<size_t>(dialogs.count()));
        seen.push_back(seenOf(dialogs.asked().back()));
    }
    for (const BoxSeen& box : seen) {
        EXPECT_EQ("Critical Error", box.title);
        EXPECT_EQ("Register Resource Failed!" + path, box.text);
        EXPECT_EQ(static_cast<int>(QMessageBox::Ok), box.buttons);
    }
    // The language manager was never set up.
    EXPECT_TRUE(lmLanguageMgr()->suportedLanguages().isEmpty());
    LmLogic::ReleaseInstance();
}

TEST(LmNoResource, SkinPartsComeOutEmpty)
{
    SkinMgr skin;
    EXPECT_TRUE(skin.getIcon("Logic", "device.png", QSize(16, 16), 0, 0).pixmap(16, 16).isNull());
    EXPECT_TRUE(skin.getPixmap("test", "sprite.png", QSize(16, 16), 2, 1).isNull());
    EXPECT_TRUE(skin.getPixmap("test", "sprite.png", QSize(16, 16), -1, -1).isNull());
    QString qss = "kept";
    EXPECT_FALSE(skin.getQss(qss));
    EXPECT_EQ("kept", qss);
    std::unique_ptr<QMovie> movie(skin.getMovie("test", "busy.gif"));
    ASSERT_NE(nullptr, movie);
    EXPECT_FALSE(movie->isValid());
}
