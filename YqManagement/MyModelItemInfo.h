// One row of the user dialogs' access tables: a user-level right (its text
// and check) or a camera (its text and seven checks). Beyond what the
// tables show, a camera row keeps the channel it stands for and the rights
// record it was made from, so that records are built and matched by the
// channel and never by the row's place or text, and each row says which of
// its checks the logged-in user may switch on.
#pragma once

#include <qd/QdRecords.h>

#include <QString>

struct MyModelItemInfo {
    // Bit of a column in `grantable`; a rights row uses column 0.
    static constexpr unsigned columnBit(int column) { return 1u << column; }
    static constexpr unsigned kAllColumns = 0x7F;

    MyModelItemInfo() { qd::zeroFill(record); }

    bool rightChecked = true;
    QString rightName;
    bool cameraAccess = true;
    QString cameraName;
    bool live = true;
    bool ptz = true;
    bool manualRecording = true;
    bool playback = true;
    bool aviExport = true;
    bool subscribeAlarm = true;

    // The camera's channel GUID; empty when the channel is gone.
    QString channelGuid;
    // The rights record the row shows: the edited user's as read, or for a
    // new user the logged-in user's on that channel.
    __tagQdUserChannelRights record;
    // The checks that may be switched on; any check may be switched off.
    unsigned grantable = kAllColumns;
};
