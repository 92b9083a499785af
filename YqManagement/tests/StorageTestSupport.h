// What the storage tests share: the boxes, inputs, folder choosers and
// modal dialogs of the storage pages answered in place of a person, each
// kind by one object for its life (each its own answerer, passing the other
// kinds on to the one before it), and a home folder of the test's own (the
// template row makes "<home>/Wardex/Record").
#pragma once

#include <DialogAnswerer.h>

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << texts.join(" | ").toStdString();
}

namespace storage_test {

// Records every box and answers it with the next queued button text (or
// the box's first button, or closes it with -1 when told so).
class BoxRecorder {
public:
    BoxRecorder()
    {
        m_dialogs.passOn().when(DialogAnswerer::ofKind(AskedDialog::Message), [this](const AskedDialog& box) {
            m_boxes.push_back(box);
            if (m_answers.empty())
                return DialogAnswer::pressIndex(0);
            const QString answer = m_answers.front();
            m_answers.pop_front();
            // An unknown text closes the box without a choice.
            return box.buttons.contains(answer) ? DialogAnswer::press(answer) : DialogAnswer::dismiss();
        });
    }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // Button texts for the next boxes, in order; an unknown text closes.
    void answer(const QStringList& buttons)
    {
        for (const QString& b : buttons)
            m_answers.push_back(b);
    }
    const std::vector<AskedDialog>& boxes() const { return m_boxes; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& box : m_boxes)
            out << box.text;
        return out;
    }
    void clear() { m_boxes.clear(); }

private:
    std::vector<AskedDialog> m_boxes;
    std::deque<QString> m_answers;
    DialogAnswerer m_dialogs;
};

// The names typed into the next inputs; an empty queue cancels.
class TextAnswers {
public:
    explicit TextAnswers(const QStringList& names = {})
    {
        for (const QString& n : names)
            m_names.push_back(n);
        m_dialogs.passOn().when(DialogAnswerer::ofKind(AskedDialog::Text), [this](const AskedDialog& input) {
            m_asked << input.title + " " + input.text;
            if (m_names.empty())
                return DialogAnswer::cancel();
            const QString name = m_names.front();
            m_names.pop_front();
            return DialogAnswer::type(name);
        });
    }
    TextAnswers(const TextAnswers&) = delete;
    TextAnswers& operator=(const TextAnswers&) = delete;

    void add(const QString& name) { m_names.push_back(name); }
    const QStringList& asked() const { return m_asked; }

private:
    std::deque<QString> m_names;
    QStringList m_asked;
    DialogAnswerer m_dialogs;
};

class FolderAnswer {
public:
    explicit FolderAnswer(const QString& folder)
    {
        m_dialogs.passOn().when(DialogAnswerer::ofKind(AskedDialog::Folder), DialogAnswer::choose(folder));
    }
    FolderAnswer(const FolderAnswer&) = delete;
    FolderAnswer& operator=(const FolderAnswer&) = delete;

private:
    DialogAnswerer m_dialogs;
};

// Runs what a modal dialog's person would do, then gives the result.
class ModalDialogAnswer
{
public:
    explicit ModalDialogAnswer(std::function<int(QDialog*)> run)
    {
        m_dialogs.passOn().when(DialogAnswerer::ofKind(AskedDialog::Dialog), [this, run](const AskedDialog&) {
            return ::DialogAnswer::handle([this, run](QDialog& dialog) {
                ++m_runs;
                dialog.setResult(run(&dialog));
            });
        });
    }
    ModalDialogAnswer(const ModalDialogAnswer&) = delete;
    ModalDialogAnswer& operator=(const ModalDialogAnswer&) = delete;

    int runs() const { return m_runs; }

private:
    int m_runs = 0;
    DialogAnswerer m_dialogs;
};

// HOME points at a scratch folder while it lives.
class ScratchHome {
public:
    ScratchHome() : m_old(qgetenv("HOME")) { qputenv("HOME", m_dir.path().toUtf8()); }
    ~ScratchHome() { qputenv("HOME", m_old); }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace storage_test
