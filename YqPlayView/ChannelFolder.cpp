/*
 * Builds a channel's folder path from a root and a cleaned channel name, and checks its encoded
 * length.
 */
#include "ChannelFolder.h"

#include <SafeFileName.h>

#include <QFile>

QString ChannelFolder::folderName(const QString& channelName)
{
    const QString name = SafeFileName::component(channelName);
    return name.isEmpty() ? QStringLiteral("ChannelName") : name;
}

QString ChannelFolder::path(const QString& root, const QString& channelName)
{
    QString folder = root;
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + folderName(channelName) + '/';
}

bool ChannelFolder::fitsLocalPath(const QString& path)
{
    // Counts encoded bytes, not characters: in UTF-8, 341 three-byte characters make 1023 bytes
    // and fit, 342 make 1026 and do not.
    return QFile::encodeName(path).size() <= kMaxLocalPathBytes;
}
