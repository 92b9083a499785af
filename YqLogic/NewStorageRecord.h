// The storage record a newly added channel gets: recording into
// "<home>/Wardex/Record" for 7200 minutes, record mode Never, the main
// stream, no schedule. Plain records only, so that the test world's server
// host seeds its channels with what the client would have written.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdRecords.h>

#include <cstring>
#include <string>

// home: the user's home folder, UTF-8.
inline __tagQdStorageInfo newStorageRecord(const __tagQdChannelParam& channel, const std::string& home)
{
    __tagQdStorageInfo storage;
    qd::zeroFill(storage);
    std::memcpy(storage.Channel_Guid, channel.guid, sizeof(storage.Channel_Guid));
    qd::writeText(storage.DatabasePath, home + "/Wardex/Record");
    qd::writeText(storage.DatabasePathNonUNC, "DatabasePathNonUNC");
    qd::writeText(storage.ArchivePath, home + "/Wardex/Archives");
    qd::writeText(storage.ArchivePathNonUNC, "archivePathNonUNC");
    storage.DBRepairStrateqy = 10;
    storage.ArchiveDb = 10;
    storage.ArchiveWhenDBFull = 10;
    storage.ArchiveMaxAge = 7200;
    storage.DbSaveMode = 1;
    storage.EnableDbPreSecs = 1;
    storage.EnableDbPostSecs = 1;
    storage.DbPreSecs = 3;
    storage.DbPostSecs = 3;
    storage.AdminDbPreSecs = 10;
    storage.AdminDbPostSecs = 10;
    storage.DbLimitType = 10;
    storage.DbLimitCount = 10;
    storage.SaveOnEvent = 1;
    storage.SaveOnMotion = 1;
    storage.ManualRecordSecs = 300;
    storage.VideoStreamType = QD_STREAM_MAIN;
    return storage;
}
