// The worker of a configuration export or import, on a thread of its own:
// the dump tool for an export, the replay of the file's rows for an import,
// chosen by the program path. It says afterwards whether the work was done
// and, when not, why.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QThread>

class ConfigFileReader;

class YQMANAGEMENT_EXPORT CSQLOperating : public QThread
{
    Q_OBJECT
public:
    // The export's tool and the program path that selects the replay.
    static const char* const kDumpTool;
    static const char* const kReplayProgram;

    // parent is not used: the thread deletes itself once it has finished.
    CSQLOperating(QString programPath, QString filePath, QObject* parent = nullptr);

    void run() override;
    // Replays the file in one transaction; 0 when it was committed.
    int InputCfgFile(QString filePath);

    // What is wrong with a file the reader refused, by the line it is on;
    // never the line's text.
    static QString problemText(const ConfigFileReader& reader);

    // Ours: whether the export or import was done, and why not.
    bool succeeded() const { return _succeeded; }
    const QString& failure() const { return _failure; }
    // Ours: the export's time limit, which tests shorten.
    void setDumpTimeout(int ms) { _dumpTimeoutMs = ms; }

private:
    int fail(const QString& why);

    QString _programPath;
    QString _filePath;
    int _dumpTimeoutMs;
    bool _succeeded = false;
    QString _failure;
};
