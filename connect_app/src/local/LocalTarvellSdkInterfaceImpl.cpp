/*
 * Forwards the SDK calls to two shared singletons, one for the device search and one for commands
 * and the handler; SdkInit sets that handler.
 */
#include "LocalTarvellSdkInterfaceImpl.h"

#include "CloudLog.h"
#include "LocalDeviceSearchSingleton.h"
#include "LocalGlobalResourceSingleton.h"

// Ends both singletons for the whole process, not just for this object.
LocalTarvellSdkInterfaceImpl::~LocalTarvellSdkInterfaceImpl()
{
    CLOUD_DEBUG("release sdk interface.\n");
    LocalGlobalResourceSingleton::DestroyInstance();
    LocalDeviceSearchSingleton::destroy_instance();
}

int LocalTarvellSdkInterfaceImpl::SdkInit(ConnectionHandler* handler)
{
    // Called only to have the instance; its result is not used.
    LocalDeviceSearchSingleton::get_instance();
    LocalGlobalResourceSingleton::GetInstance()->SetHandler(handler);
    return 0;
}

int LocalTarvellSdkInterfaceImpl::SendCommAsyncRequest(const char* device_id, const char* json)
{
    return LocalGlobalResourceSingleton::GetInstance()->SendCommAsyncRequest(device_id, json);
}

void LocalTarvellSdkInterfaceImpl::GetLocalDevices(std::string& out)
{
    LocalDeviceSearchSingleton::get_instance()->get_local_all_devices(out);
}
