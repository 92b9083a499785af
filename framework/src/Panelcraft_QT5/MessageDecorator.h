// Wraps a widget, centres it and shows a red number badge at its top right.
#pragma once

#include "PanelcraftGlobal.h"

#include <QWidget>

class MessageIconWidget;

class PANELCRAFT_EXPORT MessageDecorator : public QWidget
{
    Q_OBJECT

public:
    MessageDecorator(QWidget* content, QWidget* parent = nullptr);

    void setMessage(const QString& text);
    void setMessage(int number);
    void setMessageValid(bool valid);
    void showMessage(bool show);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateBadge();

    MessageIconWidget* _badge = nullptr;
    QWidget* _content = nullptr;
    bool _messageValid = false;
    bool _showMessage = true;
};
