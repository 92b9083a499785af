/*
 * Keeps the installed services as a stack of borrowed pointers and answers with the top one, or
 * with a shared Qt service when the stack is empty.
 */
#include "DialogService.h"

#include "DialogServiceInstallation.h"
#include "QtDialogService.h"

DialogService::~DialogService() = default;

std::vector<DialogService*>& DialogService::installed()
{
    static std::vector<DialogService*> s_installed;
    return s_installed;
}

DialogService& DialogService::current()
{
    static QtDialogService s_qt;
    return installed().empty() ? s_qt : *installed().back();
}

DialogServiceInstallation DialogService::install(DialogService& service)
{
    return DialogServiceInstallation(service);
}
