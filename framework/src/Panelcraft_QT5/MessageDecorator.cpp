/*
 * Keeps a content widget centred and a small badge in the top right corner. The badge shows only
 * while the message is valid and showing is switched on; the setters change one of these flags and
 * let updateBadge() combine them.
 */
#include "MessageDecorator.h"

#include "MessageIconWidget.h"

MessageDecorator::MessageDecorator(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , _content(content)
{
    _badge = new MessageIconWidget(this);
    _badge->setFixedSize(16, 16);
    _badge->hide();
    // Reparenting makes this widget the owner of the content.
    if (_content != nullptr)
        _content->setParent(this);
}

void MessageDecorator::setMessage(const QString& text)
{
    _badge->setMessage(text);
    _messageValid = !text.isEmpty();
    updateBadge();
}

void MessageDecorator::setMessage(int number)
{
    _badge->setMessage(QString("%1").arg(number));
    // Zero and negative numbers hide the badge, though their text is still stored.
    _messageValid = number > 0;
    updateBadge();
}

void MessageDecorator::setMessageValid(bool valid)
{
    _messageValid = valid;
    updateBadge();
}

void MessageDecorator::showMessage(bool show)
{
    _showMessage = show;
    updateBadge();
}

void MessageDecorator::updateBadge()
{
    _badge->setVisible(_messageValid && _showMessage);
}

void MessageDecorator::resizeEvent(QResizeEvent*)
{
    if (_content != nullptr)
        _content->move((width() - _content->width()) / 2, (height() - _content->height()) / 2);
    _badge->setGeometry(width() - 16, 0, 16, 16);
    // The content became a child after the badge and would otherwise cover it.
    _badge->raise();
}
