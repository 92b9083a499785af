// Table object of table cameraschedule (each camera's schedule choice).
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Keeps the connection as a raw pointer and does not delete it, so the connection has to live
// longer than this object.
class CameraScheduleDao {
public:
    CameraScheduleDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertCameraScheduleImp(const T_CameraSchedule& schedule);
    int UpdateCameraScheduleImp(const T_CameraSchedule& schedule);
    int DeleteCameraScheduleImp(const std::string& cameraGuid);
    // The returned list belongs to the caller until ReleaseCameraSchedule; null comes back for no
    // row as well as for failure.
    T_CameraScheduleList* QueryCameraScheduleImp(const std::string& cameraGuid);
    static int SetValue(stowaccess::ResultSet* rs, T_CameraSchedule* schedule);
    void ReleaseCameraSchedule(T_CameraScheduleList* list);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
