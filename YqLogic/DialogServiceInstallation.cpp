#include "DialogServiceInstallation.h"

#include "DialogService.h"

DialogServiceInstallation::DialogServiceInstallation(DialogService& service)
    : m_previous(DialogService::installed()), m_active(true)
{
    DialogService::installed() = &service;
}

DialogServiceInstallation::~DialogServiceInstallation()
{
    if (m_active)
        DialogService::installed() = m_previous;
}

DialogServiceInstallation::DialogServiceInstallation(DialogServiceInstallation&& other) noexcept
    : m_previous(other.m_previous), m_active(other.m_active)
{
    other.m_active = false;
}
