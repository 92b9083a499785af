/*
 * Turns the SDK calls into work on the process-wide resources and on one gateway connection.
 * LoginPlatform creates that connection on the ground, and both SendCommAsyncRequest overloads
 * give -1 until it reports the logged-in state. ConnectToDevices only hands over a session text
 * and needs no login. The destructor undoes this in a fixed order: connection, local search, then
 * the resources that hold the ground.
 */
#include "TarvellSdkInterfaceImpl.h"

#include <rapidjson/document.h>

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "LocalDeviceSearchSingleton.h"
#include "RqLongnetConnection.h"
#include "RqSmartdevAppDevProtocol.h"

namespace {

// Runs on the ground's thread for ReleasePlatformConn. The parameter block lives on that caller's
// stack, which works only because the caller waits for this step. A null object is fine, as
// deleting null does nothing.
void releaseStep(void* argument, void*)
{
    GroundEventParam* in = static_cast<GroundEventParam*>(argument);
    delete static_cast<RqLongnetConnection*>(in->p.object);
}

// The "device_id" of a session text, for the log (the text itself carries
// the device password).
std::string deviceIdOf(const std::string& text)
{
    rapidjson::Document doc;
    if (doc.Parse(text.c_str(), text.size()).HasParseError() || !doc.IsObject())
        return std::string();
    auto id = doc.FindMember("device_id");
    if (id == doc.MemberEnd() || !id->value.IsString())
        return std::string();
    return std::string(id->value.GetString(), id->value.GetStringLength());
}

}  // namespace

int ReleasePlatformConn(GroundMs* ground, RqLongnetConnection* conn)
{
    GroundEventParam in;
    in.p.object = conn;
    in.p.argument = nullptr;
    return GroundMsCtrlNor(ground, releaseStep, &in, nullptr);
}

TarvellSdkInterfaceImpl::~TarvellSdkInterfaceImpl()
{
    CLOUD_DEBUG("release sdk interface.\n");
    GlobalResourceSingleton* resources = GlobalResourceSingleton::Instance();
    if (resources != nullptr)
        ReleasePlatformConn(resources->Ground(), _platform_conn);
    _platform_conn = nullptr;
    CLOUD_DEBUG("Release PlatformConn.....\n");
    // The search runs on the cloud ground: stopped before the ground goes.
    LocalDeviceSearchSingleton::destroy_instance();
    GlobalResourceSingleton::DestroyInstance();
}

int TarvellSdkInterfaceImpl::SdkInit(ConnectionHandler* handler)
{
    LocalDeviceSearchSingleton::get_instance();
    GlobalResourceSingleton::GetInstance()->SetHandler(handler);
    return 0;
}

int TarvellSdkInterfaceImpl::LoginPlatform(const char* user, const char* host, int port)
{
    CLOUD_DEBUG("region addr = %s\n", host != nullptr ? host : "");
    // Null becomes the empty string, since a std::string must not be built from null. Init below
    // receives these members, not the caller's pointers.
    _region_addr = host != nullptr ? host : "";
    _region_port = port;
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    resources->SetPlatformUser(user != nullptr ? user : "");
    int result = 0;
    // The lambda writes result through a reference and the value is returned right after, so this
    // relies on RunOnGround coming back only once the lambda has run.
    resources->RunOnGround([&] {
        // A second login replaces the first gateway connection.
        delete _platform_conn;
        _platform_conn = new RqLongnetConnection();
        result = _platform_conn->Init(_region_addr, _region_port, CONNECT_PROTOCOL_TCP);
    });
    return result;
}

// Expects an object whose "id" is a string holding a second JSON text, the session itself. For
// {"id":"{\"device_id\":\"A1\"}"} the inner text is passed on and the log shows only A1. Null, a
// parse error, a non-object, or an "id" that is absent or no string gives -1; what becomes of the
// session itself is not part of the result.
int TarvellSdkInterfaceImpl::ConnectToDevices(const char* json)
{
    if (json == nullptr) {
        CLOUD_ERROR("json list cannot be null!\n");
        return -1;
    }
    rapidjson::Document doc;
    if (doc.Parse(json).HasParseError()) {
        CLOUD_ERROR("parse json error!\n");
        return -1;
    }
    if (!doc.IsObject())
        return -1;
    auto id = doc.FindMember("id");
    if (id == doc.MemberEnd() || !id->value.IsString())
        return -1;
    std::string text(id->value.GetString(), id->value.GetStringLength());
    GlobalResourceSingleton::GetInstance()->InsertAppDevSession(text.c_str());
    CLOUD_DEBUG("dev: %s\n", deviceIdOf(text).c_str());
    return 0;
}

int TarvellSdkInterfaceImpl::PlatformStatus() const { return _platform_conn != nullptr ? _platform_conn->Status() : -1; }

// True also before the first LoginPlatform, when there is no connection at all, so requests made
// too early are turned down rather than queued.
bool TarvellSdkInterfaceImpl::Refused() const
{
    if (_platform_conn == nullptr) {
        CLOUD_DEBUG("no platform instance.\n");
        return true;
    }
    if (_platform_conn->Status() != RqLongnetConnection::STATUS_LOGGED_IN) {
        CLOUD_DEBUG("platform have not login,please wait for a while.\n");
        return true;
    }
    return false;
}

int TarvellSdkInterfaceImpl::SendCommAsyncRequest(const char* device_id, const char* json)
{
    if (Refused())
        return -1;
    return GlobalResourceSingleton::GetInstance()->SendCommAsyncRequest(device_id, json);
}

int TarvellSdkInterfaceImpl::SendCommAsyncRequest(const char* device_id, unsigned type, const char* text)
{
    if (Refused())
        return -1;
    // Null arguments become empty strings before the hop to the ground.
    std::string device(device_id != nullptr ? device_id : "");
    std::string body(text != nullptr ? text : "");
    int result = -1;
    // The send signal and the message ids belong to the ground.
    GlobalResourceSingleton::GetInstance()->RunOnGround([&] {
        // Type 115 has a builder of its own that takes the text alone, so device_id has no effect
        // for it.
        result = type == 115 ? RqSmartdevAppDevProtocol::GetNotifyReq(body)
                             : RqSmartdevAppDevProtocol::SmartdevSendAsyncReq(device, type, body);
    });
    return result;
}

int TarvellSdkInterfaceImpl::GetDevStreamInfo(const char*, int) { return 0; }

void TarvellSdkInterfaceImpl::NetworkChanged() {}

void TarvellSdkInterfaceImpl::GetLocalDevices(std::string& out) { LocalDeviceSearchSingleton::get_instance()->get_local_all_devices(out); }
