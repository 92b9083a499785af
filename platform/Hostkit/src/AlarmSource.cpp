/*
 * Reports every start as failed and holds no state, so stopping does nothing.
 */
#include "AlarmSource.h"

#include <Logsmith/Logsmith.h>

namespace hostkit {

int AlarmSource::Start(const Settings&)
{
    Jw_Write_Log(600, "AlarmSource::Start", "no alarm service; events come only from the host");
    return -1;
}

void AlarmSource::Stop() {}

} // namespace hostkit
