/*
 * Each pair of functions forwards to one CIDGen object, which does the locking and picks the id.
 */
#include "IdGenerators.h"

#include "BasedefsExport.h"
#include "CIDGen.h"

#include <qd/QdContext.h>

namespace {

// Built at library load in this order, destroyed at unload in reverse.
CIDGen devid;
CIDGen channelid;
CIDGen codecid;
CIDGen windowid;

}  // namespace

// Declared outside extern "C", so the device pair is exported under C++ mangled names; the other
// pairs stay inside the library.
BASEDEFS_EXPORT unsigned int JwGenDeviceID()
{
    return devid.GenID();
}

BASEDEFS_EXPORT void JwReleaseDeviceID(unsigned int id)
{
    devid.ReleaseID(id);
}

unsigned int JwGenChannelID()
{
    return channelid.GenID();
}

void JwReleaseChannelID(unsigned int id)
{
    channelid.ReleaseID(id);
}

unsigned int JwGenCodecID()
{
    return codecid.GenID();
}

void JwReleaseCodecID(unsigned int id)
{
    codecid.ReleaseID(id);
}

unsigned int JwGenWindowID()
{
    return windowid.GenID();
}

void JwReleaseWindowID(unsigned int id)
{
    windowid.ReleaseID(id);
}
