/*
 * Passes the current user's home folder, as UTF-8, to newStorageRecord.
 */
#include "NewStorage.h"

#include "NewStorageRecord.h"

#include <QDir>

__tagQdStorageInfo newStorage(const __tagQdChannelParam& channel)
{
    return newStorageRecord(channel, QDir::homePath().toUtf8().toStdString());
}
