/*
 * Reads and writes the rows of usercameras, which hold a user's rights on a camera as a set of
 * integer flags. One column list and one flag table drive the statements: inserts and batch
 * updates build rows from them, the single update names its columns from them, and reads fill
 * records through them. Deletes and queries share one builder of conditions from the Guid, user
 * and camera keys. The connection is held as a plain pointer and used by each operation, so it
 * must outlive the object. Lists handed out go back through the matching release method.
 */
#include "UserCamerasDao.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

// The order is a contract with appendRow, which writes values by position: three GUIDs, then the
// flags as kFlags lists them. Id is left out because the insert adds it. Keep exactly one space
// after each comma and none elsewhere, since ownColumns finds the names by those spaces.
const char* const kColumns =
    "Guid, User_Guid, Camera_Guid, Access, AviExport, JpegExport, DatabaseExport, VideoLive, VideoBrowse, Ptz, "
    "ManagePresets, Outputs, Presets, Events, SmartSearch, Sequences, StartRecording, AudioLive, AudioBrowse, "
    "SpeakerLive, SpeakerSpeak, SubscriptionAlarm";

struct Flag {
    const char* name;
    int T_UserCameras::*field;
};

// Same order as the flag columns in kColumns; swapping two entries here alone would store each
// right under the other's column on insert. A new right needs an entry in both places.
const Flag kFlags[] = {
    {"Access", &T_UserCameras::Access},
    {"AviExport", &T_UserCameras::AviExport},
    {"JpegExport", &T_UserCameras::JpegExport},
    {"DatabaseExport", &T_UserCameras::DatabaseExport},
    {"VideoLive", &T_UserCameras::VideoLive},
    {"VideoBrowse", &T_UserCameras::VideoBrowse},
    {"Ptz", &T_UserCameras::Ptz},
    {"ManagePresets", &T_UserCameras::ManagePresets},
    {"Outputs", &T_UserCameras::Outputs},
    {"Presets", &T_UserCameras::Presets},
    {"Events", &T_UserCameras::Events},
    {"SmartSearch", &T_UserCameras::SmartSearch},
    {"Sequences", &T_UserCameras::Sequences},
    {"StartRecording", &T_UserCameras::StartRecording},
    {"AudioLive", &T_UserCameras::AudioLive},
    {"AudioBrowse", &T_UserCameras::AudioBrowse},
    {"SpeakerLive", &T_UserCameras::SpeakerLive},
    {"SpeakerSpeak", &T_UserCameras::SpeakerSpeak},
    {"SubscriptionAlarm", &T_UserCameras::SubscriptionAlarm},
};

void appendRow(std::string& sql, const T_UserCameras& r)
{
    dao::Values values(sql);
    values.text(r.Guid).text(r.User_Guid).text(r.Camera_Guid);
    for (const Flag& flag : kFlags)
        values.number(r.*flag.field);
}

}  // namespace

UserCamerasDao::UserCamerasDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

// Joins the non-empty keys with "and"; an empty key sets no limit. With guid empty, user u and
// camera c, the result is User_Guid = u and Camera_Guid = c, each value passed through
// SqlText::literal. Three empty keys give an empty string, which callers must handle: deletes
// refuse it, queries take it as no filter.
std::string UserCamerasDao::keyGroup(const std::string& guid, const std::string& userGuid, const std::string& cameraGuid)
{
    std::string group;
    auto add = [&group](const char* column, const std::string& value) {
        if (value.empty())
            return;
        if (!group.empty())
            group += " and ";
        group += std::string(column) + " = " + SqlText::literal(value);
    };
    add("Guid", guid);
    add("User_Guid", userGuid);
    add("Camera_Guid", cameraGuid);
    return group;
}

std::string UserCamerasDao::groupsOf(const T_UserCameras* records, int count)
{
    std::string condition;
    if (records == nullptr)
        return condition;
    for (int i = 0; i < count; ++i) {
        std::string group = keyGroup(records[i].Guid, records[i].User_Guid, records[i].Camera_Guid);
        // A record without keys adds nothing; an empty group between two "or" words would break
        // the statement.
        if (group.empty())
            continue;
        // No brackets are needed because SQL binds "and" tighter than "or": records {Guid a} and
        // {user u, camera c} give Guid = a or User_Guid = u and Camera_Guid = c.
        if (!condition.empty())
            condition += " or ";
        condition += group;
    }
    return condition;
}

int UserCamerasDao::InsertUserCamerasImp(const T_UserCameras* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // The column list ends with Id while appendRow stops at the flags, so the Id values have to
    // come from appendRows, which gets the base number for that.
    auto build = [&](int base) {
        std::string sql = std::string("insert into usercameras (") + kColumns + ", Id) values ";
        dao::appendRows(sql, records, count, appendRow, base);
        return sql;
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, "usercameras", count, build));
}

int UserCamerasDao::UpdateUserCamerasImp(const T_UserCameras* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    return dao::replaceNumbered(m_access, m_dbName, "usercameras", kColumns, {"Guid"}, records, count, appendRow, -1);
}

// Overwrites both GUID references and all flags of the row with this Guid, so the caller must pass
// a complete record, not just the changed fields. Id is not touched.
int UserCamerasDao::UpdateUserCamerasImp(const T_UserCameras& r)
{
    std::string sql = "update usercameras set User_Guid = " + SqlText::literal(r.User_Guid) +
                      ", Camera_Guid = " + SqlText::literal(r.Camera_Guid);
    for (const Flag& flag : kFlags)
        sql += std::string(", ") + flag.name + " = " + SqlText::quoted(r.*flag.field);
    sql += " where Guid = " + SqlText::literal(r.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int UserCamerasDao::DeleteUserCamerasImp(const T_UserCameras* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    std::string condition = groupsOf(records, count);
    // Without this check a batch of records with blank keys would end in a "where" with nothing
    // after it.
    if (condition.empty())
        return -1;
    return m_access->Execute(m_dbName, "delete from usercameras where " + condition);
}

int UserCamerasDao::DeleteUserCamerasImp(std::string guid, std::string userGuid, std::string cameraGuid)
{
    std::string condition = keyGroup(guid, userGuid, cameraGuid);
    if (condition.empty())
        return -1;
    return m_access->Execute(m_dbName, "delete from usercameras where " + condition);
}

// An empty condition reads the whole table, unlike the deletes, which answer -1 for it. Ordering
// by Id keeps the result order stable.
T_UserCamerasList* UserCamerasDao::query(const std::string& condition)
{
    std::string sql = std::string("select ") + kColumns + " from usercameras";
    if (!condition.empty())
        sql += " where " + condition;
    sql += " order by Id";
    return dao::queryList<T_UserCamerasList, T_UserCameras>(m_access, m_dbName, sql, SetValue);
}

T_UserCamerasList* UserCamerasDao::QueryUserCamerasImp(const T_UserCameras* records, int count)
{
    return query(count < 1 ? std::string() : groupsOf(records, count));
}

T_UserCamerasList* UserCamerasDao::QueryUserCamerasImp(std::string guid, std::string userGuid, std::string cameraGuid)
{
    return query(keyGroup(guid, userGuid, cameraGuid));
}

// Reads by column name, not position, so it also serves the joined query in
// QueryUserCameraPlacesImp as long as that keeps these names.
int UserCamerasDao::SetValue(stowaccess::ResultSet* rs, T_UserCameras* r)
{
    rs->getString("Guid", r->Guid);
    rs->getString("User_Guid", r->User_Guid);
    rs->getString("Camera_Guid", r->Camera_Guid);
    for (const Flag& flag : kFlags)
        rs->getInt(flag.name, &(r->*flag.field));
    return 0;
}

void UserCamerasDao::ReleaseUserCameras(T_UserCamerasList* list)
{
    dao::releaseList(list);
}

namespace {

// kColumns, each taken from the table named uc.
std::string ownColumns()
{
    const std::string columns = kColumns;
    std::string out = "uc.";
    // Turns "Guid, User_Guid" into "uc.Guid, uc.User_Guid". The prefix is needed because channel
    // and device have a Guid column too, and a bare name would be ambiguous in the join.
    for (char c : columns) {
        out += c;
        if (c == ' ')
            out += "uc.";
    }
    return out;
}

int setPlace(stowaccess::ResultSet* rs, T_UserCameraPlace* place)
{
    UserCamerasDao::SetValue(rs, &place->Rights);
    rs->getInt("ChannelListed", &place->ChannelListed);
    rs->getInt("Num", &place->Num);
    rs->getString("DeviceName", place->DeviceName);
    return 0;
}

}  // namespace

// The left joins keep a rights row whose camera has no channel row; ChannelListed is then false. A
// failed query gives null, while a user without rights rows gets an empty list.
T_UserCameraPlaceList* UserCamerasDao::QueryUserCameraPlacesImp(const std::string& userGuid)
{
    // Channel and device GUIDs are their tables' keys: each row meets one
    // channel and one device at most.
    const std::string sql = "select " + ownColumns() +
                            ", ch.Guid is not null as ChannelListed, ch.Num, d.DisplayName as DeviceName, "
                            "exists (select 1 from channel) as AnyChannel "
                            "from usercameras uc left join channel ch on ch.Guid = uc.Camera_Guid "
                            "left join device d on d.Guid = ch.Device_Guid where uc.User_Guid = " +
                            SqlText::literal(userGuid) + " order by uc.Id";
    stowaccess::ResultSet* rs = m_access->Query(m_dbName, sql);
    if (rs == nullptr)
        return nullptr;
    auto* list = new T_UserCameraPlaceList;
    const int count = static_cast<int>(rs->rowsCount());
    if (count > 0) {
        list->items = new T_UserCameraPlace[count];
        for (int i = 0; i < count && rs->next(); ++i) {
            setPlace(rs, &list->items[i]);
            // The count grows with each row read, so if next() stops early the list covers just
            // the filled items.
            list->count = i + 1;
            // The subquery does not depend on the row, so its answer is the same in each and the
            // first is enough. With no rows it is not read, and AnyChannel keeps its initial
            // value.
            if (i == 0)
                rs->getInt("AnyChannel", &list->AnyChannel);
        }
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return list;
}

void UserCamerasDao::ReleaseUserCameraPlaces(T_UserCameraPlaceList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
