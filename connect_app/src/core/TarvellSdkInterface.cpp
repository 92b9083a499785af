/*
 * Keeps one SDK object for the process; whichever getter runs first decides its class, and both
 * return that object until DestroySdkImpl.
 */
#include "TarvellSdkInterface.h"

#include <stdio.h>

#include "LocalTarvellSdkInterfaceImpl.h"
#include "TarvellSdkInterfaceImpl.h"

TarvellSdkInterface* TarvellSdkInterface::_sdk_instance = nullptr;

TarvellSdkInterface* TarvellSdkInterface::GetSdkImpl()
{
    if (_sdk_instance == nullptr)
        _sdk_instance = new TarvellSdkInterfaceImpl();
    return _sdk_instance;
}

TarvellSdkInterface* TarvellSdkInterface::GetLocalSdkImpl()
{
    if (_sdk_instance == nullptr)
        _sdk_instance = new LocalTarvellSdkInterfaceImpl();
    return _sdk_instance;
}

void TarvellSdkInterface::DestroySdkImpl()
{
    fputs("Destroy Sdk Impl......\n", stdout);
    fflush(stdout);
    TarvellSdkInterface* instance = _sdk_instance;
    // Cleared before the delete so that a getter called meanwhile cannot return the object being
    // destroyed.
    _sdk_instance = nullptr;
    delete instance;
}
