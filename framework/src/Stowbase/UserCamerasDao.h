// Table object of table usercameras (a user's rights on one camera). Deletes
// and queries choose rows by key groups: the non-empty keys of a record
// joined with AND, groups joined with OR. A record without keys adds no
// group; a delete left without any group is refused (-1, nothing sent).
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class UserCamerasDao {
public:
    UserCamerasDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertUserCamerasImp(const T_UserCameras* records, int count);
    int UpdateUserCamerasImp(const T_UserCameras* records, int count);
    int UpdateUserCamerasImp(const T_UserCameras& record);
    int DeleteUserCamerasImp(const T_UserCameras* records, int count);
    int DeleteUserCamerasImp(std::string guid, std::string userGuid, std::string cameraGuid);
    // No records, or none with keys: every row.
    T_UserCamerasList* QueryUserCamerasImp(const T_UserCameras* records, int count);
    T_UserCamerasList* QueryUserCamerasImp(std::string guid, std::string userGuid, std::string cameraGuid);
    static int SetValue(stowaccess::ResultSet* rs, T_UserCameras* record);
    void ReleaseUserCameras(T_UserCamerasList* list);
    // The user's rows in the order of QueryUserCamerasImp, each with its
    // camera, in one query; an empty list without rows, null on failure.
    T_UserCameraPlaceList* QueryUserCameraPlacesImp(const std::string& userGuid);
    void ReleaseUserCameraPlaces(T_UserCameraPlaceList* list);

private:
    static std::string keyGroup(const std::string& guid, const std::string& userGuid, const std::string& cameraGuid);
    static std::string groupsOf(const T_UserCameras* records, int count);
    T_UserCamerasList* query(const std::string& condition);

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
