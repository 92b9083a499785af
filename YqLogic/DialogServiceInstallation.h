// The installation of a dialog service: while it lives, DialogService::current()
// is its service; its end puts back the service installed before it.
// Installations end in the reverse order they were made. GUI thread only.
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
    DialogService* m_previous = nullptr;
    bool m_active = false;
};
