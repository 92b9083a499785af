/*
 * Stores a user together with what the account needs: full rights, rights on each known channel,
 * and a private view group holding one group and one view with four cells. The store method gives
 * the user a new key first, because all other records copy it. It then writes the views, the
 * channel rights and finally the user, and stops with -1 at the first call that returns a negative
 * result. The records built here link to each other by key and by pointer.
 */
#include "FirstAdministrator.h"

#include <sharedata/CSystemInfo.h>

#include <QDateTime>
#include <QtDebug>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Keys are copied as whole fields of this size, so each key field used here must hold at least 48
// bytes.
constexpr int kGuidSize = 48;

// The list has to go back to the system object that supplied it, so the deleter carries that
// pointer.
struct ChannelListRelease {
    CSystemInfo* system;
    void operator()(QD_CHANNEL_PARAM_LIST* list) const { system->ReleaseChannelParamList(list); }
};

// Seconds from 1970-01-01 00:00:00 of the local clock to now.
int32_t localSecondsNow()
{
    const QDateTime origin(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    return static_cast<int32_t>(origin.secsTo(QDateTime::currentDateTime()));
}

} // namespace

FirstAdministrator::FirstAdministrator(CSystemInfo* system, QD_USER_INFO* user, const QString& viewName)
    : _system(system), _user(user), _viewName(viewName)
{
}

void FirstAdministrator::newGuid(char* field)
{
    CSystemInfo::GetGuid(field, kGuidSize);
}

void FirstAdministrator::buildViews()
{
    qd::zeroFill(_viewGroup);
    qd::zeroFill(_group);
    qd::zeroFill(_view);
    QD_VIEW_GROUP_INFO& info = _viewGroup.info;
    newGuid(info.guid);
    std::memcpy(info.userGuid, _user->guid, kGuidSize);
    info.readOnly = 0;
    qd::writeText(info.name, "Private");
    info.viewGroupType = 3;
    info.lastModifiedTime = localSecondsNow();
    qd::writeText(info.lastModifiedUser, qd::readText(_user->userName));
    // These pointers lead to members of this object, which must therefore stay alive and in place
    // while the view group is being stored.
    _viewGroup.data.groups = &_group;
    _viewGroup.data.count = 1;

    newGuid(_group.guid);
    std::memcpy(_group.viewGroupGuid, info.guid, kGuidSize);
    qd::writeText(_group.name, "Default");
    _group.views = &_view;
    _group.viewCount = 1;

    newGuid(_view.guid);
    std::memcpy(_view.groupGuid, _group.guid, kGuidSize);
    qd::writeText(_view.name, _viewName.toUtf8().toStdString());
    _view.layoutType = static_cast<__enumQdViewLayoutType>(1);
    _view.aspect = static_cast<__enumQdViewLayoutTypeProperty>(0);
    _view.items = _items;
    _view.itemCount = 4;
    for (int i = 0; i < 4; ++i) {
        QD_VIEW_ITEM_RECORD& item = _items[i];
        qd::zeroFill(item);
        newGuid(item.guid);
        std::memcpy(item.viewGuid, _view.guid, kGuidSize);
        item.itemNumber = i;
        // The content gets a key of its own, while its item key repeats that of the cell.
        newGuid(item.contentGuid);
        std::memcpy(item.contentItemGuid, item.guid, kGuidSize);
    }
}

int FirstAdministrator::store()
{
    if (_system == nullptr || _user == nullptr)
        return -1;
    // Written into the caller's record, which therefore has the new key even when a later step
    // fails.
    newGuid(_user->guid);
    QD_USER_RIGHTS& rights = _user->rights;
    std::memcpy(rights.userGuid, _user->guid, kGuidSize);
    rights.SharedViews = rights.PrivateViews = rights.ViewLive = 1;
    rights.ViewBrowse = rights.ViewSetup = rights.ManagementAccess = 1;

    QD_CHANNEL_PARAM channelKey;
    qd::zeroFill(channelKey);
    std::unique_ptr<QD_CHANNEL_PARAM_LIST, ChannelListRelease> channels(
        _system->GetChannelParam(6, &channelKey, 0, false), ChannelListRelease{_system});
    std::vector<QD_USER_CHANNEL_RIGHTS> channelRights;
    // A missing list or one without items counts as no channels, and the loop is skipped.
    const int channelCount = channels && channels->items != nullptr ? channels->count : 0;
    for (int i = 0; i < channelCount; ++i) {
        QD_USER_CHANNEL_RIGHTS record;
        qd::zeroFill(record);
        newGuid(record.guid);
        std::memcpy(record.channelGuid, channels->items[i].guid, kGuidSize);
        std::memcpy(record.userGuid, _user->guid, kGuidSize);
        // The 19 channel rights follow one another from Access on.
        std::memset(&record.Access, 1, sizeof(QD_USER_CHANNEL_RIGHTS) - offsetof(QD_USER_CHANNEL_RIGHTS, Access));
        channelRights.push_back(record);
    }

    buildViews();
    const int viewResult = _system->SetViewGroupData(&_viewGroup);
    qDebug() << "SetViewGroupData" << viewResult;
    if (viewResult < 0)
        return -1;
    const int rightsCount = static_cast<int>(channelRights.size());
    // Without a list the rights call is left out; an empty list still makes the call, with a count
    // of 0.
    if (channels) {
        const int rightsResult = _system->SetChannelRightsParam(501, channelRights.data(), rightsCount);
        qDebug() << "SetChannelRightsParam" << rightsResult;
        if (rightsResult < 0)
            return -1;
    }
    // The user goes in last, so a failure in the earlier calls returns before any user record is
    // written.
    const int userResult = _system->SetUserInfo(401, _user, 1);
    qDebug() << "SetUserInfo: " << userResult;
    if (userResult < 0) {
        // The rights are already stored at this point, so the same records are passed again, now
        // with 503 instead of 501.
        if (channels)
            _system->SetChannelRightsParam(503, channelRights.data(), rightsCount);
        return -1;
    }
    return 0;
}
