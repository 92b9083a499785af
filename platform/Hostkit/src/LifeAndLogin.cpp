// Life and session end of the server SDK.
#include <Hostkit/CallRecorder.h>
#include <Logsmith/Logsmith.h>
#include <qd/QdServerSDK.h>

using hostkit::CallRecorder;

extern "C" {

int QdSvrInitialize()
{
    CallRecorder::Record("QdSvrInitialize", 0);
    Jw_Write_Log(600, "QdSvrInitialize", "server SDK initialised");
    return 0;
}

int QdSvrCleanup()
{
    CallRecorder::Record("QdSvrCleanup", 0);
    Jw_Write_Log(600, "QdSvrCleanup", "server SDK cleaned up");
    return 0;
}

int QdSvrLogout(int loginId)
{
    CallRecorder::Record("QdSvrLogout", loginId);
    return loginId >= 0 ? 0 : -1;
}

int QdSvrUnRegisterLogin(int loginId)
{
    CallRecorder::Record("QdSvrUnRegisterLogin", loginId);
    return loginId >= 0 ? 0 : -1;
}

} // extern "C"
