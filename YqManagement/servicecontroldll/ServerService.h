// The server host installed beside the client: the program "serverhost" in
// the client's folder, which writes its pid into "serverhost.pid" there and
// holds an exclusive flock on that file while it serves. The lock says
// whether a host runs, and /proc/<pid>/exe says whether the process that
// holds it is that program; a signal goes only to a process that passed
// both checks. Every call blocks its thread until it is done.
#pragma once

#include "YqManagementGlobal.h"

#include <sys/types.h>

#include <string>

class YQMANAGEMENT_EXPORT ServerService
{
public:
    enum Status { Error = 0, NotInstalled = 1, Running = 3, Stopped = 4 };

    // The service of the host in folder.
    explicit ServerService(std::string folder);
    // The folder of the running client program.
    static std::string clientFolder();

    const std::string& folder() const { return _folder; }
    std::string programPath() const;
    std::string pidFilePath() const;
    // The server host's own database settings: server-database.ini of the
    // folder, or the file WARDEX_SERVER_DB_INI names (the client's
    // database.ini names only the clients' pre-login account).
    std::string databaseIniPath() const;
    // What the host that the client starts writes to its standard output
    // and error.
    std::string logPath() const;

    // Running when the lock is held by the folder's host; Stopped with no
    // pid file or a free lock; NotInstalled without the program; Error when
    // it cannot tell (a lock held by another program, a file it cannot read).
    Status status() const;
    // Starts the host in a session of its own, detached from the client
    // (none of the client's descriptors, no shell), and waits until it
    // holds the lock. A host that runs already is not started again; one
    // that ends first, or does not hold the lock in time, is a failure.
    bool start() const;
    // SIGTERM to the host holding the lock, then waits until the lock is
    // free. A stopped service needs nothing; anything else is a failure.
    bool stop() const;

    // How long a start and a stop wait; tests shorten them.
    void setWaits(int startMs, int stopMs);

private:
    Status statusOf(pid_t* holder) const;
    Status holderStatus(int fd, pid_t* holder) const;
    bool isProgram(pid_t pid) const;
    pid_t spawn() const;

    std::string _folder;
    int _startWaitMs = 20000;
    int _stopWaitMs = 15000;
};
