/*
 * Keeps the recording settings of channels in table storage, addressed by Channel_Guid. Inserts
 * and the list update build whole rows from kColumns and appendRow and go through the numbering
 * helpers; the single update writes its own set list; queries select kColumns and fill records in
 * SetValue. A new column therefore has to be added to kColumns, appendRow, the single update and
 * SetValue together.
 */
#include "StorageDao.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

// The order here is the order in which appendRow writes its values: 25 names, with Id left out
// because the insert adds it last. The spelling DBRepairStrateqy is shared with the update and the
// reads below, so it must change everywhere or nowhere.
const char* const kColumns =
    "Channel_Guid, DatabasePath, DatabasePathNonUNC, ArchivePath, ArchivePathNonUNC, DBRepairStrateqy, ArchiveDb, "
    "ArchiveWhenDBFull, ArchiveMaxAge, DbSaveMode, EnableDbPreSecs, EnableDbPostSecs, DbPreSecs, DbPostSecs, "
    "AdminDbPreSecs, AdminDbPostSecs, DbLimitType, DbLimitCount, SaveOnEvent, SaveOnMotion, SaveStartEvent, "
    "SaveStopEvent, SchedulesGuid, ManualRecordSecs, VideoStreamType";

// Writes the values of one row by position: 5 texts, 15 numbers, 3 texts and 2 numbers make up the
// 25 names of kColumns. A value out of step would land in the wrong column, possibly without an
// error from the server.
void appendRow(std::string& sql, const T_Storage& s)
{
    dao::Values values(sql);
    values.text(s.Channel_Guid).text(s.DatabasePath).text(s.DatabasePathNonUNC).text(s.ArchivePath).text(s.ArchivePathNonUNC);
    // Follows kColumns from DBRepairStrateqy to SaveOnMotion without a gap.
    const int numbers[] = {s.DBRepairStrateqy, s.ArchiveDb,       s.ArchiveWhenDBFull, s.ArchiveMaxAge,
                           s.DbSaveMode,       s.EnableDbPreSecs, s.EnableDbPostSecs,  s.DbPreSecs,
                           s.DbPostSecs,       s.AdminDbPreSecs,  s.AdminDbPostSecs,   s.DbLimitType,
                           s.DbLimitCount,     s.SaveOnEvent,     s.SaveOnMotion};
    for (int n : numbers)
        values.number(n);
    values.text(s.SaveStartEvent).text(s.SaveStopEvent).text(s.SchedulesGuid).number(s.ManualRecordSecs).number(s.VideoStreamType);
}

}  // namespace

StorageDao::StorageDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName)) {}

int StorageDao::InsertStorageImp(const T_Storage* storages, int count)
{
    // An empty batch would leave an insert with no rows after "values", so it is turned away
    // before a statement is built.
    if (storages == nullptr || count < 1)
        return -1;
    auto build = [&](int base) {
        std::string sql = std::string("insert into storage (") + kColumns + ", Id) values ";
        // appendRow does not write the Id; base is handed to appendRows for that, and the count
        // given to insertNumbered below says how many rows need a number.
        dao::appendRows(sql, storages, count, appendRow, base);
        return sql;
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, "storage", count, build));
}

int StorageDao::UpdateStorageImp(const T_Storage* storages, int count)
{
    if (storages == nullptr || count < 1)
        return -1;
    // Channel_Guid is passed as the key column. Using the same kColumns and appendRow as the
    // insert keeps both row layouts equal.
    return dao::replaceNumbered(m_access, m_dbName, "storage", kColumns, {"Channel_Guid"}, storages, count, appendRow, -1);
}

// Changes a stored row in place: Channel_Guid only picks it and Id is not touched, so it keeps its
// place in the query order. A channel without a row gets none, since a plain update adds nothing.
int StorageDao::UpdateStorageImp(const T_Storage& s)
{
    std::string sql = "update storage set DatabasePath = " + SqlText::literal(s.DatabasePath) +
                      ", DatabasePathNonUNC = " + SqlText::literal(s.DatabasePathNonUNC) +
                      ", ArchivePath = " + SqlText::literal(s.ArchivePath) +
                      ", ArchivePathNonUNC = " + SqlText::literal(s.ArchivePathNonUNC) +
                      ", DBRepairStrateqy = " + SqlText::quoted(s.DBRepairStrateqy) +
                      ", ArchiveDb = " + SqlText::quoted(s.ArchiveDb) +
                      ", ArchiveWhenDBFull = " + SqlText::quoted(s.ArchiveWhenDBFull) +
                      ", ArchiveMaxAge = " + SqlText::quoted(s.ArchiveMaxAge) +
                      ", DbSaveMode = " + SqlText::quoted(s.DbSaveMode) +
                      ", EnableDbPreSecs = " + SqlText::quoted(s.EnableDbPreSecs) +
                      ", EnableDbPostSecs = " + SqlText::quoted(s.EnableDbPostSecs) +
                      ", DbPreSecs = " + SqlText::quoted(s.DbPreSecs) + ", DbPostSecs = " + SqlText::quoted(s.DbPostSecs) +
                      ", AdminDbPreSecs = " + SqlText::quoted(s.AdminDbPreSecs) +
                      ", AdminDbPostSecs = " + SqlText::quoted(s.AdminDbPostSecs) +
                      ", DbLimitType = " + SqlText::quoted(s.DbLimitType) +
                      ", DbLimitCount = " + SqlText::quoted(s.DbLimitCount) +
                      ", SaveOnEvent = " + SqlText::quoted(s.SaveOnEvent) +
                      ", SaveOnMotion = " + SqlText::quoted(s.SaveOnMotion) +
                      ", SaveStartEvent = " + SqlText::literal(s.SaveStartEvent) +
                      ", SaveStopEvent = " + SqlText::literal(s.SaveStopEvent) +
                      ", SchedulesGuid = " + SqlText::literal(s.SchedulesGuid) +
                      ", ManualRecordSecs = " + SqlText::quoted(s.ManualRecordSecs) +
                      ", VideoStreamType = " + SqlText::quoted(s.VideoStreamType) +
                      " where Channel_Guid = " + SqlText::literal(s.Channel_Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int StorageDao::DeleteStorageImp(const T_Storage* storages, int count)
{
    return dao::deleteByKey(m_access, m_dbName, "storage", "Channel_Guid", storages, count, &T_Storage::Channel_Guid);
}

// An empty channelGuid looks for rows with an empty key and does not clear the table, whereas
// QueryStorageImp takes it as no filter.
int StorageDao::DeleteStorageImp(std::string channelGuid)
{
    return m_access->Execute(m_dbName, "delete from storage where Channel_Guid = " + SqlText::literal(channelGuid));
}

T_StorageList* StorageDao::QueryStorageImp(std::string channelGuid)
{
    std::string sql = std::string("select ") + kColumns + " from storage";
    if (!channelGuid.empty())
        sql += " where Channel_Guid = " + SqlText::literal(channelGuid);
    // SQL promises no row order by itself; sorting by Id gives the order of the numbering.
    sql += " order by Id";
    return dao::queryList<T_StorageList, T_Storage>(m_access, m_dbName, sql, SetValue);
}

// Fetches by column name, so unlike appendRow it does not depend on the order of kColumns, only on
// each name being selected. The result is 0 whatever the reads answer.
int StorageDao::SetValue(stowaccess::ResultSet* rs, T_Storage* s)
{
    rs->getString("Channel_Guid", s->Channel_Guid);
    rs->getString("DatabasePath", s->DatabasePath);
    rs->getString("DatabasePathNonUNC", s->DatabasePathNonUNC);
    rs->getString("ArchivePath", s->ArchivePath);
    rs->getString("ArchivePathNonUNC", s->ArchivePathNonUNC);
    rs->getInt("DBRepairStrateqy", &s->DBRepairStrateqy);
    rs->getInt("ArchiveDb", &s->ArchiveDb);
    rs->getInt("ArchiveWhenDBFull", &s->ArchiveWhenDBFull);
    rs->getInt("ArchiveMaxAge", &s->ArchiveMaxAge);
    rs->getInt("DbSaveMode", &s->DbSaveMode);
    rs->getInt("EnableDbPreSecs", &s->EnableDbPreSecs);
    rs->getInt("EnableDbPostSecs", &s->EnableDbPostSecs);
    rs->getInt("DbPreSecs", &s->DbPreSecs);
    rs->getInt("DbPostSecs", &s->DbPostSecs);
    rs->getInt("AdminDbPreSecs", &s->AdminDbPreSecs);
    rs->getInt("AdminDbPostSecs", &s->AdminDbPostSecs);
    rs->getInt("DbLimitType", &s->DbLimitType);
    rs->getInt("DbLimitCount", &s->DbLimitCount);
    rs->getInt("SaveOnEvent", &s->SaveOnEvent);
    rs->getInt("SaveOnMotion", &s->SaveOnMotion);
    rs->getString("SaveStartEvent", s->SaveStartEvent);
    rs->getString("SaveStopEvent", s->SaveStopEvent);
    rs->getString("SchedulesGuid", s->SchedulesGuid);
    rs->getInt("ManualRecordSecs", &s->ManualRecordSecs);
    rs->getInt("VideoStreamType", &s->VideoStreamType);
    return 0;
}

void StorageDao::ReleaseStorage(T_StorageList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
