// The plug-ins the client program itself loads, with its timings.
#pragma once

#include <SdkTestSupport.h>
#include <TestPaths.h>

inline sdk_test::SdkOptions ProgramPlugins()
{
    sdk_test::SdkOptions options;
    options.device = testing_support::binDir() + "/libZULAccess.so";
    options.server = testing_support::binDir() + "/libTarvelAccess.so";
    options.p2p = testing_support::binDir() + "/libPeerdock.so";
    options.display = sdk_test::realDisplayPath();
    options.startTimeoutMs = 10000;
    options.requestTimeoutMs = 65000;
    return options;
}
