// The library in a program folder without its resource file: init reports
// the failure in a message box each time, and the skin comes out empty.
#include "LanguageMgr.h"
#include "LmLogic.h"
#include "LmTestSupport.h"
#include "SkinMgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMovie>
#include <QTimer>

#include <memory>

using namespace lm_test;

namespace {

struct BoxSeen {
    QString title;
    QString text;
    int buttons = 0;
};

// Closes the next modal message box with OK and notes what it showed.
void closeNextBox(std::vector<BoxSeen>& seen)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen.push_back(BoxSeen{box->windowTitle(), box->text(), static_cast<int>(box->standardButtons())});
        timer->stop();
        timer->deleteLater();
        box->button(QMessageBox::Ok)->click();
    });
    timer->start(10);
}

} // namespace

TEST(LmNoResource, InitShowsTheBoxOnEveryTryAndReturnsFalse)
{
    WorkingDir dir;
    const QString path = QCoreApplication::applicationDirPath() + "/Resources/Client/default.rcc";
    ASSERT_FALSE(QFile::exists(path));
    std::vector<BoxSeen> seen;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        closeNextBox(seen);
        EXPECT_FALSE(LmLogic::instance()->init(qApp)) << attempt;
        ASSERT_EQ(static_cast<size_t>(attempt), seen.size());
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
