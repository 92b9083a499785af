/*
 * Holds one initialisation of the client SDK for the process: RegisterAllPlugin takes it, and
 * releasing the object gives it back.
 */
#include <sharedata/CInitSDKObject.h>

#include <qd/QdClientSDK.h>

#include <mutex>

namespace {

std::mutex g_instanceMutex;
CInitSDKObject* g_instance = nullptr;

} // namespace

CInitSDKObject* CInitSDKObject::CreateInstence()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance == nullptr)
        g_instance = new CInitSDKObject();
    return g_instance;
}

void CInitSDKObject::ReleaseInstence()
{
    CInitSDKObject* instance;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        instance = g_instance;
        g_instance = nullptr;
    }
    delete instance;
}

CInitSDKObject::~CInitSDKObject()
{
    // Without a successful start there is nothing to give back.
    if (m_registered)
        QdClientSDKCleanup();
}

int CInitSDKObject::RegisterAllPlugin()
{
    // One hold of the client SDK, given back when this is released.
    if (m_registered)
        return 0;
    int result = QdInitClientSDK();
    // A failed start leaves the flag false, so a later call tries again.
    m_registered = result == 0;
    return result;
}
