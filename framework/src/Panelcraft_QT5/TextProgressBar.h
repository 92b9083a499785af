// Progress bar with a free text of the caller's drawn over it.
#pragma once

#include "PanelcraftGlobal.h"

#include <QProgressBar>

class PANELCRAFT_EXPORT TextProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit TextProgressBar(QWidget* parent = nullptr);

    void setMyText(const QString& text);
    // Hides QProgressBar::text on purpose: the bar's own text is unchanged.
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};
