// Keeps the operator's input away from a window while it waits for
// something that may run the event loop (a credential store, say): mouse,
// wheel, key and drop events aimed at the window or anything inside it are
// swallowed for as long as the blocker lives. Unlike disabling the window,
// this costs nothing however many widgets it holds.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
