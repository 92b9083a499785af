// The first administrator of a system without users, written straight into
// the configuration database: a private view group with one empty 2x2 view,
// full rights on every channel, then the user with every user-level right.
// The order is fixed; a refused user write takes the channel rights back.
#pragma once

#include <qd/QdRecords.h>

#include <QString>

class CSystemInfo;

class FirstAdministrator
{
public:
    // user carries the name, the password and the user type already.
    FirstAdministrator(CSystemInfo* system, QD_USER_INFO* user, const QString& viewName);

    // 0 when the user was written, -1 otherwise.
    int store();

private:
    static void newGuid(char* field);
    void buildViews();

    CSystemInfo* _system;
    QD_USER_INFO* _user;
    QString _viewName;
    QD_VIEW_GROUP _viewGroup{};
    QD_GROUP_RECORD _group{};
    QD_VIEW_RECORD _view{};
    QD_VIEW_ITEM_RECORD _items[4]{};
};
