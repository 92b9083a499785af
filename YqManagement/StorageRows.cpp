/*
 * Turns a stored storage record into a camera row, and later works out which freshly read records
 * the rows alter. A row keeps a copy of its record, whose channel GUID pairs the row with the
 * fresh record when changes are gathered. Values are compared before they are merged, so a record
 * the rows leave alone drops out of the result. A schedule is found by name in the profile list
 * and copied whole.
 */
#include "StorageRows.h"

#include "StorageWords.h"
#include "VRModelItem.h"

#include "FieldText.h"

#include <QHash>

namespace {

// The profile's record for a schedule name; the translated "ALWAYS" stands
// for the stored one.
const __tagQdSchedulesInfo* profileNamed(const __tagQdSchedulesInfoList* profiles, const QString& shown)
{
    const QString name = StorageWords::storedName(shown);
    for (int i = 0; i < profiles->count; ++i) {
        if (fieldText(profiles->items[i].Name) == name)
            return &profiles->items[i];
    }
    return nullptr;
}

bool mergeSchedule(__tagQdStorageInfo& record, const VRModelItem& row, const __tagQdSchedulesInfoList* profiles)
{
    // Modes 0 and 1 ("Always" and "Never") carry no schedule, whatever name the row still holds:
    // mode 1 with "Night" wants the empty name, mode 3 with "Night" wants "Night".
    const QString wanted = row.mode == 0 || row.mode == 1 ? QString() : row.schName;
    if (fieldText(record.schedule.Name) == wanted)
        return false;
    // A null or empty list ends here, before the clearing below as well as the lookup.
    if (profiles == nullptr || profiles->count < 1)
        return false;
    if (wanted.isEmpty()) {
        qd::zeroFill(record.schedule);
        return true;
    }
    const __tagQdSchedulesInfo* profile = profileNamed(profiles, wanted);
    if (profile == nullptr)
        return false;
    // The whole profile goes into the record, not just its name.
    record.schedule = *profile;
    return true;
}

} // namespace

VRModelItem* StorageRows::loadRow(const __tagQdChannelParam& channel, const __tagQdStorageInfo& record)
{
    auto* row = new VRModelItem;
    row->chnName = fieldText(channel.name);
    row->mode = record.DbSaveMode;
    row->retention = record.ArchiveMaxAge;
    row->stream = record.VideoStreamType;
    row->path = fieldText(record.DatabasePath);
    row->schName = StorageWords::shownName(fieldText(record.schedule.Name));
    // Kept for later: changed() matches rows by its Channel_Guid and fits() measures against its
    // DatabasePath.
    row->storageInfo = record;
    return row;
}

bool StorageRows::merge(__tagQdStorageInfo& record, const VRModelItem& row, const __tagQdSchedulesInfoList* profiles)
{
    bool changed = false;
    // A folder that does not fit is refused before the rows are written.
    if (fieldText(record.DatabasePath) != row.path && writeField(record.DatabasePath, row.path))
        changed = true;
    if (record.VideoStreamType != row.stream) {
        record.VideoStreamType = row.stream;
        changed = true;
    }
    if (record.ArchiveMaxAge != row.retention) {
        record.ArchiveMaxAge = row.retention;
        changed = true;
    }
    if (record.DbSaveMode != row.mode) {
        record.DbSaveMode = row.mode;
        changed = true;
    }
    if (mergeSchedule(record, row, profiles))
        changed = true;
    return changed;
}

std::vector<__tagQdStorageInfo> StorageRows::changed(const std::vector<VRModelItem*>& rows,
                                                     const __tagQdStorageInfoList* stored,
                                                     const __tagQdSchedulesInfoList* profiles)
{
    std::vector<__tagQdStorageInfo> out;
    if (stored == nullptr)
        return out;
    // Each channel's first row stands for it.
    QHash<QString, const VRModelItem*> rowOf;
    rowOf.reserve(static_cast<int>(rows.size()));
    for (const VRModelItem* row : rows) {
        const QString channel = fieldText(row->storageInfo.Channel_Guid);
        if (!rowOf.contains(channel))
            rowOf.insert(channel, row);
    }
    for (int i = 0; i < stored->count; ++i) {
        // A copy is merged, so the stored list stays as it was read; a record whose channel has no
        // row gets nullptr and is skipped.
        __tagQdStorageInfo record = stored->items[i];
        const VRModelItem* row = rowOf.value(fieldText(record.Channel_Guid), nullptr);
        if (row != nullptr && merge(record, *row, profiles))
            out.push_back(record);
    }
    return out;
}

bool StorageRows::fits(const VRModelItem& row)
{
    return fitsField(row.storageInfo.DatabasePath, row.path);
}
