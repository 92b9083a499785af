/*
 * Shows one notice at a time in a strip 30 pixels high: a title, a link and a close button. A show
 * notification replaces both texts, keeps the raw link text in _link and slides the labels into
 * place; there is no queue, so a later notice overwrites the earlier one. Clicking the link calls
 * openFile with _link rather than with the address held in the markup. The strip is hidden by the
 * close button, by unInit, or by a hide notification whose title check passes.
 */
#include "NotifyWidget.h"

#include <DialogService.h>
#include <HtmlText.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStringList>

namespace {

const int kSlideMs = 300;

} // namespace

NotifyWidget::NotifyWidget(QWidget* parent)
    : QWidget(parent)
{
    _titleLabel = new QLabel(this);
    _titleLabel->setFixedWidth(250);
    _titleLabel->setStyleSheet("color:black;");
    // Titles come from server texts and channel names: never markup.
    _titleLabel->setTextFormat(Qt::PlainText);
    _textLabel = new QLabel(this);
    _textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _textLabel->setTextFormat(Qt::RichText);
    _closeBtn = new QPushButton(this);
    _closeBtn->setObjectName("notifyCloseBtn");
    _closeBtn->setProperty("buttonType", "typeIconBtn");
    _closeBtn->setFixedSize(18, 18);
    _closeBtn->setIcon(yqSkinMgr()->getIcon("MainFrame", "delete.png", QSize(18, 18), 0, 0));
    _titleAnimation = new QPropertyAnimation(_titleLabel, "geometry", this);
    _textAnimation = new QPropertyAnimation(_textLabel, "geometry", this);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(5, 0, 0, 0);
    layout->addWidget(_titleLabel);
    layout->addWidget(_textLabel);
    layout->addStretch();
    layout->addWidget(_closeBtn);

    setObjectName("notifyWidget");
    setFixedHeight(30);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(255, 255, 192, 255));
    setPalette(shade);
    setAutoFillBackground(true);
    // Under a skin's style sheet the strip's colour comes from it; the
    // widget then paints the style sheet's background itself.
    setAttribute(Qt::WA_StyledBackground);

    connect(_closeBtn, &QPushButton::clicked, this, &NotifyWidget::onCloseBtnClicked);
    // The rich-text parser leaves some entities of an attribute undecoded:
    // the link only triggers, the text it opens is the one that was shown.
    connect(_textLabel, &QLabel::linkActivated, this, [this]() { openFile(_link); });
}

QString NotifyWidget::title() const
{
    return _titleLabel->text();
}

void NotifyWidget::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    if (notification->type == YQ::NotifyShowMessage) {
        // data is cast without a check, so the sender must pass a QStringList with this type; a
        // null pointer or a list of fewer than two strings leaves the strip as it is.
        const auto* notice = static_cast<const QStringList*>(notification->data);
        if (notice != nullptr && notice->size() >= 2)
            showNotice(*notice);
        return;
    }
    if (notification->type != YQ::NotifyHideMessage || isHidden())
        return;
    // Saved-file notices stay until the operator closes them; only the
    // server's warnings and errors go away by themselves.
    const QString shown = title();
    if (shown == tr("Warning!") || shown == tr("Error!"))
        hide();
}

void NotifyWidget::showNotice(const QStringList& notice)
{
    _titleLabel->setText(notice.at(0));
    _link = notice.at(1);
    const QString text = HtmlText::escaped(_link);
    // The two-argument form of arg fills both places in one pass, so a path that itself holds %1
    // or %2 is not substituted again.
    _textLabel->setText(
        QString("<a  style='color: rgb(0,128,0);font-size:13px;' href = '%1'> %2 </a>").arg(text, text));
    // Showing a hidden widget activates its layout, so hiding first gives the labels their places
    // for the new text before slideIn reads them.
    QWidget::hide();
    QWidget::show();
    slideIn(_titleLabel, _titleAnimation);
    slideIn(_textLabel, _textAnimation);
}

// Moves only y: a label 20 high starts at y 20 and ends at y 5, while x, width and height stay as
// the layout set them.
void NotifyWidget::slideIn(QLabel* label, QPropertyAnimation* animation)
{
    const QRect place = label->geometry();
    animation->stop();
    animation->setDuration(kSlideMs);
    animation->setStartValue(QRect(place.x(), place.height(), place.width(), place.height()));
    animation->setEndValue(QRect(place.x(), 5, place.width(), place.height()));
    animation->start();
}

void NotifyWidget::unInit(void*)
{
    hide();
}

void NotifyWidget::onCloseBtnClicked()
{
    hide();
}

void NotifyWidget::openFile(const QString& fileFullName)
{
    if (title() == tr("Warning!"))
        return;
    // With a backslash as separator, C:\rec\a.mp4 gives the folder C:\rec; a text without a
    // separator is passed on whole.
    const int cut = fileFullName.lastIndexOf(QDir::separator());
    const QString folder = cut < 0 ? fileFullName : fileFullName.left(cut);
    if (DialogService::current().openFolder(folder))
        return;
    DialogService::current().ask(
        this, DialogMessage::withTexts(QMessageBox::Information, tr("Open File"), tr("Open File Error!"), {tr("Ok")}));
}
