// A new user's private view group as one record tree: the view group
// "Private" (type 3) holding the group "Default", holding one 2x2 view with
// four empty cells numbered 0 to 3, each with its content record. Every
// element has a new GUID and carries its parent's.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QString>

#include <array>
#include <string>

class YQMANAGEMENT_EXPORT PrivateViewGroup
{
public:
    PrivateViewGroup(const std::string& userGuid, const std::string& userName, const QString& viewName);
    PrivateViewGroup(const PrivateViewGroup&) = delete;
    PrivateViewGroup& operator=(const PrivateViewGroup&) = delete;

    // The tree's root; its arrays point into this object.
    __tagQdViewGroup* record() { return &m_viewGroup; }

    // Seconds from 1970-01-01 00:00:00 of the local clock to now.
    static int32_t localSecondsNow();

private:
    __tagQdViewGroup m_viewGroup;
    QD_GROUP_RECORD m_group;
    QD_VIEW_RECORD m_view;
    std::array<QD_VIEW_ITEM_RECORD, 4> m_cells;
};
