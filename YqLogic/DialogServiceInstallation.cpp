/*
 * Puts a service on the shared stack for the lifetime of one object.
 */
#include "DialogServiceInstallation.h"

#include "DialogService.h"

#include <algorithm>

DialogServiceInstallation::DialogServiceInstallation(DialogService& service) : m_service(&service)
{
    DialogService::installed().push_back(m_service);
}

DialogServiceInstallation::~DialogServiceInstallation()
{
    if (m_service == nullptr)
        return;
    std::vector<DialogService*>& installed = DialogService::installed();
    // The latest installation of this service, wherever it stands.
    const auto found = std::find(installed.rbegin(), installed.rend(), m_service);
    // A reverse iterator's base() lies one past its element, so stepping on first yields the
    // forward iterator erase needs.
    if (found != installed.rend())
        installed.erase(std::next(found).base());
}

DialogServiceInstallation::DialogServiceInstallation(DialogServiceInstallation&& other) noexcept
    : m_service(other.m_service)
{
    // Keeps the moved-from object's destructor from removing the service too.
    other.m_service = nullptr;
}
