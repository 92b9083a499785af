// The folder of one channel under a root chosen in the settings (local
// recordings, snapshots): the channel name is one component of it, whatever
// the server sent as a name.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QString>

class YQPLAYVIEW_EXPORT ChannelFolder
{
public:
    // The client SDK takes paths of at most this many bytes (NUL after).
    static constexpr int kMaxLocalPathBytes = 1023;

    // The name as it stands in the path: one safe component, "ChannelName"
    // for a channel without a name.
    static QString folderName(const QString& channelName);
    // root, a "/" unless it ends in one, the folder name and a "/".
    static QString path(const QString& root, const QString& channelName);
    // Whether the path fits the SDK's path field in the local encoding.
    static bool fitsLocalPath(const QString& path);
};
