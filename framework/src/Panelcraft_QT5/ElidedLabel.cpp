#include "ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == m_fullText && !QLabel::text().isEmpty())
        return;
    m_fullText = text;
    updateGeometry();
    updateShown();
}

// The whole text's width rounded up: the elision compares the unrounded
// width, so a rounded-down one would cut a text that was given its hint.
QSize ElidedLabel::sizeHint() const
{
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText)));
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right() + 2 * margin(), QLabel::sizeHint().height());
}

// Room for an ellipsis alone: the row may squeeze the label that far.
QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    const int least = m_fullText.isEmpty() ? 0 : metrics.horizontalAdvance(QStringLiteral("\u2026"));
    return QSize(least + margins.left() + margins.right(), QLabel::minimumSizeHint().height());
}

// A style sheet's font arrives with the polish, after the text: the row
// must ask for the width of the text in that font.
void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange)
        return;
    updateGeometry();
    updateShown();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShown();
}

void ElidedLabel::updateShown()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, room));
    QLabel::setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
