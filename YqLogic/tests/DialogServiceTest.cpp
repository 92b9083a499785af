// The program's dialog service shows the box it is given, and installations
// put the service back in order.
#include "DialogService.h"
#include "DialogServiceInstallation.h"
#include "QtDialogService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Hands each message box to look the first time it shows, from the box's
// own modal loop, so the box is seen exactly as the user sees it.
class ShownBoxes : public QObject
{
public:
    explicit ShownBoxes(std::function<void(QMessageBox&)> look) : m_look(std::move(look))
    {
        qApp->installEventFilter(this);
    }
    ~ShownBoxes() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr || event->type() != QEvent::Show)
            return false;
        QPointer<QMessageBox> shown(box);
        QTimer::singleShot(0, this, [this, shown] {
            if (shown)
                m_look(*shown);
        });
        return false;
    }

private:
    std::function<void(QMessageBox&)> m_look;
};

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts.append(button->text());
    return texts;
}

} // namespace

TEST(QtDialogServiceTest, ShowsTheBoxGivenAndAnswersTheIndexOfTheButtonClicked)
{
    QWidget parent;
    QtDialogService service;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultText;
    QString escapeText;
    QWidget* boxParent = nullptr;
    ShownBoxes boxes([&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = buttonTexts(box);
        defaultText = box.defaultButton() != nullptr ? box.defaultButton()->text() : QString();
        escapeText = box.escapeButton() != nullptr ? box.escapeButton()->text() : QString();
        boxParent = box.parentWidget();
        box.buttons().at(buttons.indexOf("No"))->click();
    });
    const int answer = service.ask(
        &parent, DialogMessage::withTexts(QMessageBox::Question, "Wardex", "Delete the user?", {"Yes", "No"}, 0, 1));
    EXPECT_EQ(1, answer);
    EXPECT_EQ("Wardex", title);
    EXPECT_EQ("Delete the user?", text);
    EXPECT_EQ(QMessageBox::Question, icon);
    EXPECT_EQ((QStringList{"Yes", "No"}), buttons);
    EXPECT_EQ("Yes", defaultText);
    EXPECT_EQ("No", escapeText);
    EXPECT_EQ(&parent, boxParent);
}

TEST(QtDialogServiceTest, EscapeAndStandardButtonsAnswerAsTheBoxDoes)
{
    QtDialogService service;
    QMessageBox::StandardButton shown = QMessageBox::NoButton;
    ShownBoxes boxes([&](QMessageBox& box) {
        shown = box.standardButton(box.buttons().value(0));
        if (box.buttons().size() > 1) {
            box.reject();
            return;
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    });
    const DialogMessage standard = DialogMessage::withStandard(QMessageBox::Critical, "Critical Error",
                                                               "Register Resource Failed!", QMessageBox::Ok);
    ASSERT_EQ(1, standard.buttons.size());
    EXPECT_EQ(0, service.ask(nullptr, standard)) << "Escape on a one-button box is that button";
    EXPECT_EQ(QMessageBox::Ok, shown);
    EXPECT_EQ(-1, service.ask(nullptr, DialogMessage::withRoles(
                                           QMessageBox::Information, "", "Save?",
                                           {{"Ok", QMessageBox::AcceptRole}, {"Later", QMessageBox::ActionRole}})))
        << "a box with no escape button closed otherwise answers no button";
}

TEST(QtDialogServiceTest, ATextListWithoutAFirstTextStillHasAnOkButton)
{
    const DialogMessage message = DialogMessage::withTexts(QMessageBox::Information, "t", "x", {});
    EXPECT_EQ(1, message.buttons.size());
    EXPECT_FALSE(message.buttons.value(0).text.isEmpty());
    EXPECT_EQ(QMessageBox::ActionRole, message.buttons.value(0).role);
}

TEST(DialogServiceInstallationTest, AnInstallationsEndPutsBackTheServiceBeforeIt)
{
    DialogService& program = DialogService::current();
    EXPECT_NE(nullptr, dynamic_cast<QtDialogService*>(&program));
    QtDialogService first;
    QtDialogService second;
    {
        DialogServiceInstallation outer = DialogService::install(first);
        EXPECT_EQ(&first, &DialogService::current());
        {
            DialogServiceInstallation moved = [&] { return DialogService::install(second); }();
            EXPECT_EQ(&second, &DialogService::current());
        }
        EXPECT_EQ(&first, &DialogService::current());
    }
    EXPECT_EQ(&program, &DialogService::current());

    auto outer = std::make_unique<DialogServiceInstallation>(first);
    auto inner = std::make_unique<DialogServiceInstallation>(second);
    outer.reset();
    EXPECT_EQ(&second, &DialogService::current()) << "an earlier installation's end leaves the later one";
    inner.reset();
    EXPECT_EQ(&program, &DialogService::current());
}
