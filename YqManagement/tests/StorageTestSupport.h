// What the storage tests share: the boxes, inputs, folder choosers and
// modal dialogs of the storage pages answered in place of a person, each
// answer held for the life of one object, and a home folder of the test's
// own (the template row makes "<home>/Wardex/Record").
#pragma once

#include <StorageAsker.h>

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
        StorageAsker::setBoxAnswer([this](QWidget*, const StorageAsker::Box& box) {
            m_boxes.push_back(box);
            if (m_answers.empty())
                return 0;
            const QString answer = m_answers.front();
            m_answers.pop_front();
            return static_cast<int>(box.buttons.indexOf(answer));
        });
    }
    ~BoxRecorder() { StorageAsker::setBoxAnswer({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // Button texts for the next boxes, in order; an unknown text closes.
    void answer(const QStringList& buttons)
    {
        for (const QString& b : buttons)
            m_answers.push_back(b);
    }
    const std::vector<StorageAsker::Box>& boxes() const { return m_boxes; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& box : m_boxes)
            out << box.text;
        return out;
    }
    void clear() { m_boxes.clear(); }

private:
    std::vector<StorageAsker::Box> m_boxes;
    std::deque<QString> m_answers;
};

// The names typed into the next inputs; an empty queue cancels.
class TextAnswers {
public:
    explicit TextAnswers(const QStringList& names = {})
    {
        for (const QString& n : names)
            m_names.push_back(n);
        StorageAsker::setTextAnswer([this](QWidget*, const QString& title, const QString& label, QString* text) {
            m_asked << title + " " + label;
            if (m_names.empty())
                return false;
            *text = m_names.front();
            m_names.pop_front();
            return true;
        });
    }
    ~TextAnswers() { StorageAsker::setTextAnswer({}); }
    TextAnswers(const TextAnswers&) = delete;
    TextAnswers& operator=(const TextAnswers&) = delete;

    void add(const QString& name) { m_names.push_back(name); }
    const QStringList& asked() const { return m_asked; }

private:
    std::deque<QString> m_names;
    QStringList m_asked;
};

class FolderAnswer {
public:
    explicit FolderAnswer(const QString& folder)
    {
        StorageAsker::setFolderAnswer([folder](QWidget*) { return folder; });
    }
    ~FolderAnswer() { StorageAsker::setFolderAnswer({}); }
    FolderAnswer(const FolderAnswer&) = delete;
    FolderAnswer& operator=(const FolderAnswer&) = delete;
};

// Runs what a modal dialog's person would do, then gives the result.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<int(QDialog*)> run)
    {
        StorageAsker::setDialogAnswer([this, run](QDialog* dialog) {
            ++m_runs;
            return run(dialog);
        });
    }
    ~DialogAnswer() { StorageAsker::setDialogAnswer({}); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    int runs() const { return m_runs; }

private:
    int m_runs = 0;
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
