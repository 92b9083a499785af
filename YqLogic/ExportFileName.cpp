/*
 * Chooses the .mov path an export task writes to, built from the save folder, the channel name and
 * the time span. assign creates the folder, then freeName looks for a name held by neither a file
 * nor another task. No file is created here: the path stored in the task is what reserves it, so
 * pending tasks must be in the list passed in.
 */
#include "ExportFileName.h"

#include "SafeFileName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kMaxNameSuffix = 9999;

QString fileTime(uint32_t seconds)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    return time.isValid() ? time.toString("yyyyMMddHHmmss") : QString();
}

} // namespace

bool ExportFileName::assign(YQ::_EXPORT_TASK& task, const std::vector<YQ::_EXPORT_TASK*>& tasks)
{
    // A task keeps the name it has, so a second call changes nothing.
    if (!task.FullFileName.isEmpty())
        return true;
    const QString separator = QDir::separator();
    QString folder = task.SavePath;
    if (!folder.endsWith(separator))
        folder += separator;
    folder += SafeFileName::component(QString::fromStdString(qd::readText(task.ChannelParam.name)));
    if (!folder.endsWith(separator))
        folder += separator;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    const QString start = fileTime(task.StartTime);
    const QString stop = fileTime(task.StopTime);
    const QString name = start.isEmpty() || stop.isEmpty() ? QString("empty time") : start + "_" + stop;
    task.FullFileName = freeName(folder + name, task, tasks);
    return true;
}

QString ExportFileName::freeName(const QString& stem, const YQ::_EXPORT_TASK& task,
                                 const std::vector<YQ::_EXPORT_TASK*>& tasks)
{
    // A name held by a file or by another task would be overwritten: the
    // export takes the first free numbered one instead.
    auto taken = [&](const QString& path) {
        if (QFileInfo::exists(path))
            return true;
        // Covers names given out but not yet on disk. The task itself is told apart by address,
        // and the list must hold no null pointers.
        return std::any_of(tasks.begin(), tasks.end(), [&](const YQ::_EXPORT_TASK* other) {
            return other != &task && other->FullFileName == path;
        });
    };
    QString path = stem + ".mov";
    // With stem.mov and stem_1.mov taken, the result is stem_2.mov.
    for (int suffix = 1; taken(path) && suffix <= kMaxNameSuffix; ++suffix)
        path = stem + "_" + QString::number(suffix) + ".mov";
    return path;
}
