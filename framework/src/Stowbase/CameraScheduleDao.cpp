/*
 * Stores, changes, removes and lists the rows of cameraschedule by composing SQL text and sending
 * it over the shared connection. Update, delete and the filtered query select by Camera_Guid, not
 * by the row's own Guid, so callers address a row through its camera. Lists come from
 * dao::queryList, which calls SetValue once per row, and are freed through ReleaseCameraSchedule.
 */
#include "CameraScheduleDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

CameraScheduleDao::CameraScheduleDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int CameraScheduleDao::InsertCameraScheduleImp(const T_CameraSchedule& s)
{
    std::string sql = "insert into cameraschedule (Guid, Camera_Guid, OnlineSchedulingType, OnlineSchedules_Guid, "
                      "SpeedupSchedulingType, SpeedupSchedules_Guid) values (" +
                      SqlText::literal(s.Guid) + ", " + SqlText::literal(s.Camera_Guid) + ", " +
                      Itostr(s.OnlineSchedulingType) + ", " + SqlText::literal(s.OnlineSchedules_Guid) + ", " +
                      Itostr(s.SpeedupSchedulingType) + ", " + SqlText::literal(s.SpeedupSchedules_Guid) + ");";
    return dao::writeResult(m_access->Insert(m_dbName, sql));
}

// The row's Guid is not among the assigned columns, so an existing row keeps the one it was
// inserted with, whatever s.Guid holds. The two scheduling types go out as string literals here, 2
// as '2', while the insert writes them as bare numbers.
int CameraScheduleDao::UpdateCameraScheduleImp(const T_CameraSchedule& s)
{
    std::string sql = "update cameraschedule set Camera_Guid = " + SqlText::literal(s.Camera_Guid) +
                      ", OnlineSchedulingType = " + SqlText::quoted(s.OnlineSchedulingType) +
                      ", OnlineSchedules_Guid = " + SqlText::literal(s.OnlineSchedules_Guid) +
                      ", SpeedupSchedulingType = " + SqlText::quoted(s.SpeedupSchedulingType) +
                      ", SpeedupSchedules_Guid = " + SqlText::literal(s.SpeedupSchedules_Guid) +
                      " where Camera_Guid = " + SqlText::literal(s.Camera_Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int CameraScheduleDao::DeleteCameraScheduleImp(const std::string& cameraGuid)
{
    // Execute's value comes back unchanged, without writeResult.
    return m_access->Execute(m_dbName, "delete from cameraschedule where Camera_Guid = " + SqlText::literal(cameraGuid));
}

T_CameraScheduleList* CameraScheduleDao::QueryCameraScheduleImp(const std::string& cameraGuid)
{
    std::string sql = "select Guid, Camera_Guid, OnlineSchedulingType, OnlineSchedules_Guid, SpeedupSchedulingType, "
                      "SpeedupSchedules_Guid from cameraschedule";
    // An empty camera GUID lists the schedules of all cameras.
    if (!cameraGuid.empty())
        sql += " where Camera_Guid = " + SqlText::literal(cameraGuid);
    // No order is requested, so callers must not rely on the sequence of rows. Null covers both a
    // failed query and an empty result.
    return dao::queryList<T_CameraScheduleList, T_CameraSchedule>(m_access, m_dbName, sql, SetValue);
}

// Reads by column name, so each name here must also appear in the select list above.
int CameraScheduleDao::SetValue(stowaccess::ResultSet* rs, T_CameraSchedule* s)
{
    rs->getString("Guid", s->Guid);
    rs->getString("Camera_Guid", s->Camera_Guid);
    rs->getInt("OnlineSchedulingType", &s->OnlineSchedulingType);
    rs->getString("OnlineSchedules_Guid", s->OnlineSchedules_Guid);
    rs->getInt("SpeedupSchedulingType", &s->SpeedupSchedulingType);
    rs->getString("SpeedupSchedules_Guid", s->SpeedupSchedules_Guid);
    return 0;
}

void CameraScheduleDao::ReleaseCameraSchedule(T_CameraScheduleList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
