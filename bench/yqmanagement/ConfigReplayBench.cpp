// The configuration import replaying an export whose alarm table holds
// 1,000,000 rows, beside the mariadb client loading the same file into a
// scratch database, each with its peak memory; the export of that
// database; and one status check of the server service, with a host that
// holds its pid file and one without. Real time; the database server is
// the test fixture's (or the one WARDEX_DB_INI names).
#include <CSQLOperating.h>
#include <ConfigDump.h>
#include <ServerService.h>

#include <MariaDbFixture.h>

#include <sharedata/CSystemInfo.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kAlarmRows = 1000000;

testing_support::MariaDbSettings serverSettings()
{
    const char* ini = std::getenv("WARDEX_DB_INI");
    return ini != nullptr ? testing_support::mariaDbSettings(ini) : testing_support::mariaDbSettings();
}

// A figure of /proc/self/status in KiB.
long statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    }
    return -1;
}

// From here on the peak is measured anew.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void writeFile(const std::string& path, const QByteArray& text)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(text);
}

// The export of a scratch database with 1,000,000 alarm rows, made once.
class World {
public:
    World() : m_database(serverSettings())
    {
        if (!m_database.ready()) {
            std::fprintf(stderr, "no database server (start the fixture, or set WARDEX_DB_INI)\n");
            std::exit(1);
        }
        const auto& s = m_database.settings();
        m_options = m_folder.path().toStdString() + "/options.cnf";
        writeFile(m_options, ConfigDump::optionFileText(QString::fromStdString(s.host), static_cast<int>(s.port),
                                                        QString::fromStdString(s.user),
                                                        QString::fromStdString(s.password)));
        m_ini = m_folder.path().toStdString() + "/database.ini";
        const std::string& ini = m_ini;
        writeFile(ini, QByteArray("[database]\nhost=") + s.host.c_str() + "\nport=" + QByteArray::number(s.port)
                           + "\nuser=" + s.user.c_str() + "\npassword=" + s.password.c_str()
                           + "\nname=" + m_database.name().c_str() + "\n");
        fill();
        m_dump = m_folder.path().toStdString() + "/BackupData.sql";
        ConfigDump dump("mariadb-dump", QString::fromStdString(m_dump));
        dump.setDatabaseIni(QString::fromStdString(ini));
        dump.setTimeout(600000);
        QString why;
        if (!dump.run(&why)) {
            std::fprintf(stderr, "the export failed: %s\n", why.toUtf8().constData());
            std::exit(1);
        }
        struct stat info {};
        stat(m_dump.c_str(), &info);
        m_dumpBytes = info.st_size;
        CSystemInfo::CreateInstence()->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(),
                                                       s.password.c_str(), m_database.name().c_str());
    }
    ~World() { CSystemInfo::ReleaseInstence(); }

    const std::string& dump() const { return m_dump; }
    const std::string& ini() const { return m_ini; }
    testing_support::ScratchDatabase& database() { return m_database; }
    const std::string& options() const { return m_options; }
    double dumpMiB() const { return m_dumpBytes / 1048576.0; }

private:
    void fill()
    {
        std::string rows = "INSERT INTO alarminfo (Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime,"
                           " EndTime, AlarmContent, AlarmSource) SELECT CONCAT('alarm-', seq), 'device-1',"
                           " CONCAT('channel-', seq % 64), seq % 3, 1, '2026-12-17 01:00:00', '2026-12-17 01:00:05',"
                           " 'Motion detection alarm', 'Camera' FROM seq_1_to_"
                           + std::to_string(kAlarmRows);
        if (m_database.admin().Execute(m_database.name(), rows) != kAlarmRows) {
            std::fprintf(stderr, "the alarm rows could not be made\n");
            std::exit(1);
        }
    }

    QTemporaryDir m_folder;
    testing_support::ScratchDatabase m_database;
    std::string m_options;
    std::string m_ini;
    std::string m_dump;
    long m_dumpBytes = 0;
};

World& world()
{
    static World w;
    return w;
}

// Argument 1: the alarm table is emptied first, untimed, so that only the
// rows' insert is measured, as the client tool's load of the file into a
// table it made anew does.
void BM_ImportReplay(benchmark::State& state)
{
    World& w = world();
    long peak = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            w.database().admin().Execute(w.database().name(), "TRUNCATE TABLE alarminfo");
            state.ResumeTiming();
        }
        const long before = statusKiB("VmRSS:");
        resetPeak();
        CSQLOperating replay(CSQLOperating::kReplayProgram, QString::fromStdString(w.dump()));
        if (replay.InputCfgFile(QString::fromStdString(w.dump())) != 0) {
            state.SkipWithError(replay.failure().toUtf8().constData());
            return;
        }
        peak = statusKiB("VmHWM:") - before;
    }
    state.counters["dump_MiB"] = w.dumpMiB();
    state.counters["peak_rss_added_MiB"] = peak / 1024.0;
}

// The export of the same database, which has 30 s in the client.
void BM_Export(benchmark::State& state)
{
    World& w = world();
    const std::string target = w.dump() + ".again";
    for (auto _ : state) {
        ConfigDump dump("mariadb-dump", QString::fromStdString(target));
        dump.setDatabaseIni(QString::fromStdString(w.ini()));
        dump.setTimeout(600000);
        QString why;
        if (!dump.run(&why)) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
    }
    std::remove(target.c_str());
}

// The client tool loading the file into a scratch database with the
// schema; its peak from the kernel's account of the child.
void BM_MariadbClientLoad(benchmark::State& state)
{
    World& w = world();
    long peak = 0;
    testing_support::ScratchDatabase target(serverSettings());
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            int in = open(w.dump().c_str(), O_RDONLY);
            dup2(in, STDIN_FILENO);
            const std::string options = "--defaults-extra-file=" + w.options();
            execlp("mariadb", "mariadb", options.c_str(), target.name().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage {};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the mariadb client failed");
            return;
        }
        peak = usage.ru_maxrss;
    }
    state.counters["peak_rss_MiB"] = peak / 1024.0;
}

// A folder whose host is this process: it holds the pid file's lock, and
// the folder's program is a link to its own.
void BM_StatusCheck(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString();
    char self[PATH_MAX] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0 || symlink(self, (path + "/serverhost").c_str()) != 0) {
        state.SkipWithError("no program link");
        return;
    }
    ServerService service(path);
    int lock = -1;
    if (state.range(0) == 1) {
        lock = open(service.pidFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const std::string pid = std::to_string(getpid()) + "\n";
        if (lock < 0 || flock(lock, LOCK_EX) != 0 || write(lock, pid.data(), pid.size()) < 0) {
            state.SkipWithError("no pid file");
            return;
        }
    }
    const ServerService::Status expected = state.range(0) == 1 ? ServerService::Running : ServerService::Stopped;
    for (auto _ : state) {
        if (service.status() != expected) {
            state.SkipWithError("wrong status");
            break;
        }
    }
    if (lock >= 0)
        close(lock);
}

} // namespace

BENCHMARK(BM_ImportReplay)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Export)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(2);
BENCHMARK(BM_MariadbClientLoad)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_StatusCheck)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
