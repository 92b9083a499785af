// Child program of the keychain tests: runs the credential store of the
// session it is started in through the operations named on its command line
// and prints one line per operation. Each test starts it in a D-Bus session
// of its own, since the keychain library settles on its back end and bus
// once per process.
//
//   credential_store_probe [--timeout-ms N] [--service S] OP...
//   OP: available | get USER | set USER PASSWORD | remove USER
//       | last | setlast PASSWORD | wait MS
#include "KeychainCredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <cstdio>

namespace {

const char* yesNo(bool ok, const char* yes, const char* no)
{
    return ok ? yes : no;
}

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int timeoutMs = KeychainCredentialStore::kDefaultTimeoutMs;
    QString service = KeychainCredentialStore::kLoginService;
    if (args.size() >= 2 && args[0] == "--timeout-ms") {
        timeoutMs = args[1].toInt();
        args = args.mid(2);
    }
    if (args.size() >= 2 && args[0] == "--service") {
        service = args[1];
        args = args.mid(2);
    }
    KeychainCredentialStore store(service, timeoutMs);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    for (int i = 0; i < args.size(); ++i) {
        const QString& op = args[i];
        const bool hasOne = i + 1 < args.size();
        const bool hasTwo = i + 2 < args.size();
        QString found;
        if (op == "available") {
            out << "available " << yesNo(store.isAvailable(), "yes", "no") << "\n";
        } else if (op == "get" && hasOne) {
            const QString user = args[++i];
            if (store.password(user, &found))
                out << "get " << user << " = " << found << "\n";
            else
                out << "get " << user << " none\n";
        } else if (op == "set" && hasTwo) {
            const QString user = args[++i];
            const QString password = args[++i];
            out << "set " << user << " " << yesNo(store.setPassword(user, password), "ok", "failed") << "\n";
        } else if (op == "remove" && hasOne) {
            const QString user = args[++i];
            out << "remove " << user << " " << yesNo(store.removePassword(user), "ok", "failed") << "\n";
        } else if (op == "last") {
            if (store.lastLoginPassword(&found))
                out << "last = " << found << "\n";
            else
                out << "last none\n";
        } else if (op == "setlast" && hasOne) {
            out << "setlast " << yesNo(store.setLastLoginPassword(args[++i]), "ok", "failed") << "\n";
        } else if (op == "wait" && hasOne) {
            spin(args[++i].toInt());
        } else {
            std::fprintf(stderr, "credential_store_probe: bad operation %s\n", qPrintable(op));
            return 2;
        }
        out.flush();
    }
    return 0;
}
