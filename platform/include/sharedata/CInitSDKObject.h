// Registers the access plug-ins and the display bridge for the client SDK
// (QdInitClientSDK, one hold); releasing it gives the hold back
// (QdClientSDKCleanup), which ends the SDK when no other holds it.
#pragma once

#include <sharedata/SharedataExport.h>

class SHAREDATA_EXPORT CInitSDKObject {
public:
    static CInitSDKObject* CreateInstence();
    static void ReleaseInstence();
    int RegisterAllPlugin();

private:
    CInitSDKObject() = default;
    ~CInitSDKObject();
    bool m_registered = false;
};
