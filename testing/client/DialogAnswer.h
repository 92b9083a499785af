// A test's answer to one question of the client, given to the dialog
// answerer: the button of a box to press, the text to type, the path to
// choose, what to do with a dialog run modally, or a cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

struct DialogAnswer {
    enum Action { Press, PressIndex, Type, Choose, Handle, Open, Cancel, Dismiss };

    Action action = Cancel;
    QString value;
    int index = -1;
    bool opened = false;
    std::function<void(QDialog&)> handler;

    // The box's button with this text.
    static DialogAnswer press(const QString& buttonText) { return make(Press, buttonText); }
    static DialogAnswer pressIndex(int buttonIndex)
    {
        DialogAnswer answer = make(PressIndex);
        answer.index = buttonIndex;
        return answer;
    }
    // Text input confirmed with this text.
    static DialogAnswer type(const QString& text) { return make(Type, text); }
    // A chooser's path.
    static DialogAnswer choose(const QString& path) { return make(Choose, path); }
    // A dialog run modally: handler fills, clicks, accepts or rejects it;
    // a dialog it leaves open counts as rejected.
    static DialogAnswer handle(std::function<void(QDialog&)> handler)
    {
        DialogAnswer answer = make(Handle);
        answer.handler = std::move(handler);
        return answer;
    }
    // The opening of a folder, succeeded or failed.
    static DialogAnswer open(bool succeeded)
    {
        DialogAnswer answer = make(Open);
        answer.opened = succeeded;
        return answer;
    }
    // Input or chooser cancelled, dialog rejected, box closed by Escape.
    static DialogAnswer cancel() { return make(Cancel); }
    // A box closed with no button chosen (its answer -1); anything else
    // cancelled.
    static DialogAnswer dismiss() { return make(Dismiss); }

private:
    static DialogAnswer make(Action action, const QString& value = QString())
    {
        DialogAnswer answer;
        answer.action = action;
        answer.value = value;
        return answer;
    }
};
