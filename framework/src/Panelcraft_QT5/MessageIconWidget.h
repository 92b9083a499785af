// The 16 x 16 red badge with a short white text.
#pragma once

#include "PanelcraftGlobal.h"

#include <QWidget>

class PANELCRAFT_EXPORT MessageIconWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MessageIconWidget(QWidget* parent = nullptr);

    void setMessage(const QString& text);
    QString message() const { return _text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};
