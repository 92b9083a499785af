// The client's application object: a QApplication that also holds the
// single-instance guard, a local server other starts of the program find.
#pragma once

#include <QApplication>
#include <QString>

class QLocalServer;

class PelApplication : public QApplication
{
    Q_OBJECT

public:
    // The flags value Qt's constructor takes is not used.
    PelApplication(int& argc, char** argv, int flags = ApplicationFlags);
    ~PelApplication() override;

    // True when another instance answers on name; otherwise this instance
    // starts listening on name itself and returns false.
    bool isExistProcess(const QString& name);
    // Closes and deletes the guard's server, so that a copy started next
    // does not find this instance.
    void exitProcess();

public slots:
    void newLocalSocketConnection();

private:
    void listenOn(const QString& name);

    QLocalServer* _localServer = nullptr;
};
