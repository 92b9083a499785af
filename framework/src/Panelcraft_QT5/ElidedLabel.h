// A label of one line that fits the room its layout gives it: a text too
// long for it is cut with an ellipsis, and the whole text is its tool tip.
// It asks for its text's width, but takes less when the row has no more.
#pragma once

#include "PanelcraftGlobal.h"

#include <QLabel>

class PANELCRAFT_EXPORT ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The whole text; QLabel::text() is what is shown.
    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    bool isElided() const { return QLabel::text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShown();

    QString m_fullText;
};
