/*
 * Fills a tree of records held as members of one object and linked both by pointers and by GUIDs.
 * The constructor works from the root down, because each level copies the GUID its parent has just
 * received. The tree lives no longer than the object.
 */
#include "PrivateViewGroup.h"

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

#include <QDateTime>

#include <cstring>

namespace {

constexpr int kGuidSize = 48;

void newGuid(char (&field)[kGuidSize])
{
    CClient::GetGuid(field, kGuidSize);
}

void copyGuid(char (&to)[kGuidSize], const char (&from)[kGuidSize])
{
    std::memcpy(to, from, kGuidSize);
}

} // namespace

int32_t PrivateViewGroup::localSecondsNow()
{
    // secsTo compares both times in UTC, so where local time was two hours ahead of UTC in 1970
    // the result is 7200 above Unix time.
    const QDateTime origin(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    return static_cast<int32_t>(origin.secsTo(QDateTime::currentDateTime()));
}

PrivateViewGroup::PrivateViewGroup(const std::string& userGuid, const std::string& userName, const QString& viewName)
{
    qd::zeroFill(m_viewGroup);
    qd::zeroFill(m_group);
    qd::zeroFill(m_view);
    __tagQdViewGroupInfo& info = m_viewGroup.info;
    newGuid(info.guid);
    qd::writeText(info.userGuid, userGuid);
    info.readOnly = 0;
    qd::writeText(info.name, "Private");
    info.viewGroupType = QD_VIEW_GROUP_PRIVATE;
    info.lastModifiedTime = localSecondsNow();
    qd::writeText(info.lastModifiedUser, userName);
    m_viewGroup.data.groups = &m_group;
    m_viewGroup.data.count = 1;

    newGuid(m_group.guid);
    copyGuid(m_group.viewGroupGuid, info.guid);
    qd::writeText(m_group.name, "Default");
    m_group.views = &m_view;
    m_group.viewCount = 1;

    newGuid(m_view.guid);
    copyGuid(m_view.groupGuid, m_group.guid);
    qd::writeText(m_view.name, viewName.toUtf8().toStdString());
    m_view.layoutType = QD_LAYOUT_2X2;
    m_view.items = m_cells.data();
    m_view.itemCount = static_cast<int32_t>(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        QD_VIEW_ITEM_RECORD& cell = m_cells[i];
        qd::zeroFill(cell);
        newGuid(cell.guid);
        copyGuid(cell.viewGuid, m_view.guid);
        cell.itemNumber = static_cast<int32_t>(i);
        // The content has a GUID of its own, and contentItemGuid ties it back to its cell.
        newGuid(cell.contentGuid);
        copyGuid(cell.contentItemGuid, cell.guid);
    }
}
