#include "DialogService.h"

#include "DialogServiceInstallation.h"
#include "QtDialogService.h"

DialogService::~DialogService() = default;

DialogService*& DialogService::installed()
{
    static DialogService* s_installed = nullptr;
    return s_installed;
}

DialogService& DialogService::current()
{
    static QtDialogService s_qt;
    DialogService* service = installed();
    return service != nullptr ? *service : s_qt;
}

DialogServiceInstallation DialogService::install(DialogService& service)
{
    return DialogServiceInstallation(service);
}
