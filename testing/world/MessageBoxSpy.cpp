// Preloaded into the client program by end-to-end tests: each message box
// the program shows is written, title and text, to the file that
// WARDEX_MESSAGE_BOX_LOG names, one line per box. X gives a test only the
// titles, and many of the program's boxes share one.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>

#include <cstdlib>

namespace {

class MessageBoxSpy : public QObject {
public:
    MessageBoxSpy(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr)
            write(box->windowTitle() + '\t' + box->text().replace('\n', ' '));
        return false;
    }

private:
    void write(const QString& line) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write((line + '\n').toUtf8());
    }

    QString m_path;
};

void installSpy()
{
    const char* path = std::getenv("WARDEX_MESSAGE_BOX_LOG");
    if (path == nullptr || path[0] == '\0')
        return;
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new MessageBoxSpy(QString::fromLocal8Bit(path), application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installSpy)
