// What the earlier client logic's tests share: record pieces and search
// results as the client SDK hands them over, debug lines caught while a
// test runs, and a working directory of the test's own.
#pragma once

#include "ClientWorld.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace lm_test {

using yq_test::channel;
using yq_test::piece;

// A result of one channel; the pieces stay owned by the caller.
inline __tagQdRecordParam result(const std::string& guid, std::vector<__tagQdRecordElementParam>& pieces)
{
    __tagQdRecordParam r;
    qd::zeroFill(r);
    qd::writeText(r.ChannelGuid, guid);
    r.flag = 1;
    r.count = static_cast<int32_t>(pieces.size());
    r.elements = pieces.empty() ? nullptr : pieces.data();
    return r;
}

// Collects the debug lines written while it lives.
class DebugLines {
public:
    DebugLines()
    {
        std::lock_guard<std::mutex> guard(mutex());
        lines().clear();
        s_previous = qInstallMessageHandler(&DebugLines::handler);
    }
    ~DebugLines() { qInstallMessageHandler(s_previous); }

    std::vector<std::string> matching(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> guard(mutex());
        std::vector<std::string> out;
        for (const std::string& line : lines()) {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
        return out;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtDebugMsg) {
            std::lock_guard<std::mutex> guard(mutex());
            lines().push_back(text.toStdString());
            return;
        }
        if (s_previous != nullptr)
            s_previous(type, context, text);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> l;
        return l;
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// Runs the test in a temporary working directory, back where it was after.
class WorkingDir {
public:
    WorkingDir() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkingDir() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace lm_test
