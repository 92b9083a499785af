// The installation of a dialog service: while it lives and no later one
// does, DialogService::current() is its service; its end takes that service
// away, so the one installed before it answers again. GUI thread only.
#pragma once

#include "YqLogicGlobal.h"

class DialogService;

class YQLOGIC_EXPORT DialogServiceInstallation
{
public:
    explicit DialogServiceInstallation(DialogService& service);
    ~DialogServiceInstallation();
    DialogServiceInstallation(DialogServiceInstallation&& other) noexcept;
    DialogServiceInstallation(const DialogServiceInstallation&) = delete;
    DialogServiceInstallation& operator=(const DialogServiceInstallation&) = delete;
    DialogServiceInstallation& operator=(DialogServiceInstallation&&) = delete;

private:
    DialogService* m_service = nullptr;
};
