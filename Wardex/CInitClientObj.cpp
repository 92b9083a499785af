/*
 * Ties the plug-in registration to an object's life: the constructor registers, the destructor
 * releases the library's instance.
 */
#include "CInitClientObj.h"

#include <sharedata/CInitSDKObject.h>

CInitClientObj::CInitClientObj()
{
    CInitSDKObject* registration = CInitSDKObject::CreateInstence();
    if (registration != nullptr)
        registration->RegisterAllPlugin();
}

CInitClientObj::~CInitClientObj()
{
    CInitSDKObject::ReleaseInstence();
}
