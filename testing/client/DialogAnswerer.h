// The dialog service of the client's tests. While it lives it is the
// installed service: every question the client asks is recorded (read back
// with asked()) and answered at once from the test's script, with no modal
// loop and no timer. The first rule given with when() whose matcher takes
// the question answers it; otherwise the answers given with then() are used
// in order, one per question. A question neither answers fails
// the test and gets the box's escape or default button (input and choosers
// cancelled, dialogs rejected, folders not opened), so nothing hangs; so
// does an answer that does not fit its question. Ordered answers left over
// when the answerer ends fail the test too. An answerer told to pass on
// hands what it does not answer to the test's answerer installed before it
// (helpers that each answer one kind of question stack this way).
// GUI thread only.
#pragma once

#include "AskedDialog.h"
#include "DialogAnswer.h"

#include <DialogService.h>
#include <DialogServiceInstallation.h>

#include <gtest/gtest.h>

#include <QDialog>

#include <deque>
#include <functional>
#include <vector>

class DialogAnswerer : public DialogService
{
public:
    using Matcher = std::function<bool(const AskedDialog&)>;
    using Responder = std::function<DialogAnswer(const AskedDialog&)>;

    DialogAnswerer() : m_before(&DialogService::current()), m_installation(DialogService::install(*this)) {}
    ~DialogAnswerer() override
    {
        if (!m_ordered.empty())
            ADD_FAILURE() << m_ordered.size() << " answer(s) scripted for questions the client never asked";
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    DialogAnswerer& then(DialogAnswer answer)
    {
        return then([answer](const AskedDialog&) { return answer; });
    }
    // The next question answered by what responder makes of it.
    DialogAnswerer& then(Responder responder)
    {
        m_ordered.push_back(std::move(responder));
        return *this;
    }
    DialogAnswerer& when(Matcher matcher, DialogAnswer answer)
    {
        return when(std::move(matcher), [answer](const AskedDialog&) { return answer; });
    }
    DialogAnswerer& when(Matcher matcher, Responder responder)
    {
        m_rules.push_back(Rule{std::move(matcher), std::move(responder)});
        return *this;
    }
    // What neither when() nor then() answers goes to the answerer installed
    // before this one, when there is one.
    DialogAnswerer& passOn()
    {
        m_passOn = true;
        return *this;
    }
    // Every question of any kind.
    DialogAnswerer& always(Responder responder) { return when(anything(), std::move(responder)); }
    DialogAnswerer& always(DialogAnswer answer) { return when(anything(), std::move(answer)); }

    static Matcher anything()
    {
        return [](const AskedDialog&) { return true; };
    }
    static Matcher ofKind(AskedDialog::Kind kind)
    {
        return [kind](const AskedDialog& asked) { return asked.kind == kind; };
    }
    static Matcher titled(const QString& title)
    {
        return [title](const AskedDialog& asked) { return asked.title == title; };
    }
    // A box whose text holds part.
    static Matcher saying(const QString& part)
    {
        return [part](const AskedDialog& asked) {
            return asked.kind == AskedDialog::Message && asked.text.contains(part);
        };
    }
    // A dialog run modally that is a T.
    template <typename T>
    static Matcher dialogOf()
    {
        return [](const AskedDialog& asked) { return qobject_cast<T*>(asked.dialog.data()) != nullptr; };
    }

    const std::vector<AskedDialog>& asked() const { return m_asked; }
    int count() const { return static_cast<int>(m_asked.size()); }
    // The message boxes asked, in order.
    std::vector<AskedDialog> messages() const
    {
        std::vector<AskedDialog> boxes;
        for (const AskedDialog& asked : m_asked) {
            if (asked.kind == AskedDialog::Message)
                boxes.push_back(asked);
        }
        return boxes;
    }
    void clear() { m_asked.clear(); }

    int ask(QWidget* parent, const DialogMessage& message) override
    {
        AskedDialog asked = question(AskedDialog::Message, parent, message.title, message.text);
        asked.icon = message.icon;
        asked.buttons = message.buttonTexts();
        asked.message = message;
        if (passes(asked))
            return m_before->ask(parent, message);
        m_asked.push_back(asked);
        bool scripted = true;
        const DialogAnswer answer = answerFor(asked, &scripted);
        if (!scripted)
            return unanswered(message);
        switch (answer.action) {
        case DialogAnswer::Press: {
            const int index = message.indexOf(answer.value);
            if (index >= 0)
                return index;
            ADD_FAILURE() << "no button \"" << answer.value.toStdString() << "\" on " << asked;
            return unanswered(message);
        }
        case DialogAnswer::PressIndex:
            if (answer.index >= 0 && answer.index < message.buttons.size())
                return answer.index;
            ADD_FAILURE() << "no button " << answer.index << " on " << asked;
            return unanswered(message);
        case DialogAnswer::Cancel:
            return escaped(message);
        case DialogAnswer::Dismiss:
            return -1;
        default:
            return misfit(asked, unanswered(message));
        }
    }

    bool askText(QWidget* parent, const QString& title, const QString& label, QString* text) override
    {
        const AskedDialog asked = question(AskedDialog::Text, parent, title, label);
        if (passes(asked))
            return m_before->askText(parent, title, label, text);
        m_asked.push_back(asked);
        const DialogAnswer answer = answerFor(asked);
        text->clear();
        if (answer.action == DialogAnswer::Type) {
            *text = answer.value;
            return true;
        }
        return cancels(answer) ? false : misfit(asked, false);
    }

    QString chooseFolder(QWidget* parent, const QString& caption, const QString& start) override
    {
        const AskedDialog asked = question(AskedDialog::Folder, parent, caption, start);
        if (passes(asked))
            return m_before->chooseFolder(parent, caption, start);
        return chosen(asked);
    }
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter) override
    {
        AskedDialog asked = question(AskedDialog::OpenFile, parent, caption, start);
        asked.filter = filter;
        if (passes(asked))
            return m_before->chooseOpenFile(parent, caption, start, filter);
        return chosen(asked);
    }
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter) override
    {
        AskedDialog asked = question(AskedDialog::SaveFile, parent, caption, start);
        asked.filter = filter;
        if (passes(asked))
            return m_before->chooseSaveFile(parent, caption, start, filter);
        return chosen(asked);
    }

    int run(QDialog& dialog) override
    {
        AskedDialog asked = question(AskedDialog::Dialog, dialog.parentWidget(), dialog.windowTitle(), QString());
        asked.dialog = &dialog;
        if (passes(asked))
            return m_before->run(dialog);
        m_asked.push_back(asked);
        const DialogAnswer answer = answerFor(asked);
        dialog.setResult(QDialog::Rejected);
        if (cancels(answer))
            return QDialog::Rejected;
        if (answer.action != DialogAnswer::Handle)
            return misfit(asked, QDialog::Rejected);
        // Shown as exec() shows it, so that what the dialog does on showing is done.
        dialog.show();
        answer.handler(dialog);
        if (dialog.isVisible())
            dialog.hide();
        return dialog.result();
    }

    bool openFolder(const QString& folder) override
    {
        const AskedDialog asked = question(AskedDialog::OpenFolder, nullptr, QString(), folder);
        if (passes(asked))
            return m_before->openFolder(folder);
        m_asked.push_back(asked);
        const DialogAnswer answer = answerFor(asked);
        if (answer.action == DialogAnswer::Open)
            return answer.opened;
        return cancels(answer) ? false : misfit(asked, false);
    }

private:
    struct Rule {
        Matcher matcher;
        Responder responder;
    };

    static AskedDialog question(AskedDialog::Kind kind, QWidget* parent, const QString& title, const QString& text)
    {
        AskedDialog asked;
        asked.kind = kind;
        asked.parent = parent;
        asked.title = title;
        asked.text = text;
        return asked;
    }

    // Nothing here answers it and an answerer before this one may.
    bool passes(const AskedDialog& asked) const
    {
        if (!m_passOn || !m_ordered.empty() || dynamic_cast<DialogAnswerer*>(m_before) == nullptr)
            return false;
        for (const Rule& rule : m_rules) {
            if (rule.matcher(asked))
                return false;
        }
        return true;
    }

    // A copy of asked is taken first: answering may ask further questions.
    DialogAnswer answerFor(AskedDialog asked, bool* scripted = nullptr)
    {
        for (const Rule& rule : m_rules) {
            if (rule.matcher(asked))
                return rule.responder(asked);
        }
        if (!m_ordered.empty()) {
            const Responder responder = std::move(m_ordered.front());
            m_ordered.pop_front();
            return responder(asked);
        }
        ADD_FAILURE() << "the test did not answer the " << asked;
        if (scripted != nullptr)
            *scripted = false;
        return DialogAnswer::cancel();
    }

    QString chosen(const AskedDialog& asked)
    {
        m_asked.push_back(asked);
        const DialogAnswer answer = answerFor(asked);
        if (answer.action == DialogAnswer::Choose)
            return answer.value;
        return cancels(answer) ? QString() : misfit(asked, QString());
    }

    static bool cancels(const DialogAnswer& answer)
    {
        return answer.action == DialogAnswer::Cancel || answer.action == DialogAnswer::Dismiss;
    }

    template <typename T>
    static T misfit(const AskedDialog& asked, T fallback)
    {
        ADD_FAILURE() << "the answer scripted does not fit the " << asked;
        return fallback;
    }

    // Escape presses the escape button, or the only button a box has.
    static int escaped(const DialogMessage& message)
    {
        if (message.escapeButton >= 0 && message.escapeButton < message.buttons.size())
            return message.escapeButton;
        return message.buttons.size() == 1 ? 0 : -1;
    }
    static int unanswered(const DialogMessage& message)
    {
        const int escape = escaped(message);
        if (escape >= 0)
            return escape;
        return message.defaultButton < message.buttons.size() ? message.defaultButton : -1;
    }

    std::vector<AskedDialog> m_asked;
    std::deque<Responder> m_ordered;
    std::vector<Rule> m_rules;
    bool m_passOn = false;
    DialogService* m_before = nullptr;
    DialogServiceInstallation m_installation;
};
