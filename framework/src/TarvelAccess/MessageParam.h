// Pending requests of an engine and the operation kinds.
#pragma once

namespace netaccess_tarvel {

enum OperatorKind {
    OPERATOR_NONE = 0,
    OPERATOR_LOGIN = 1,
    OPERATOR_LOGOUT = 2,
    OPERATOR_REALPLAY = 3,
    OPERATOR_PLAYBACK = 6,
    OPERATOR_PLAYBACKCTRL = 7,
    OPERATOR_DOWNLOADRECORD = 8,
    OPERATOR_SEARCHRECORD = 10,
    OPERATOR_DOWNLOADPICTURE = 11,
    OPERATOR_MANUALRECORD = 13,
    OPERATOR_ADDARCHIVE = 14,
    OPERATOR_UPDATEARCHIVE = 15,
    OPERATOR_DELETEARCHIVE = 16,
    OPERATOR_ADDSTORAGE = 25,
    OPERATOR_UPDATESTORAGE = 26,
    OPERATOR_DELETESTORAGE = 27,
    OPERATOR_ADDSCHEDULE = 28,
    OPERATOR_UPDATESCHEDULE = 29,
    OPERATOR_DELETESCHEDULE = 30,
    OPERATOR_ADDDEVICE = 31,
    OPERATOR_UPDATEDEVICE = 32,
    OPERATOR_DELETEDEVICE = 33,
    OPERATOR_GETALLDEVICELIST = 34,
    OPERATOR_GETUSERDEVICELIST = 35,
    OPERATOR_GETUSERINFO = 36,
    OPERATOR_GETVIEWGROUPS = 37,
    OPERATOR_GETVIEWGROUPDATA = 38,
    OPERATOR_GETSERVERINFO = 39,
    OPERATOR_PTZCONTROL = 40,
    OPERATOR_GETCHANNELRIGHTS = 41,
    OPERATOR_SETVIEWGROUPDATA = 42,
    OPERATOR_GETEMAPINFO = 43,
    OPERATOR_SETEMAPINFO = 44,
    OPERATOR_DOWNLOADEMAPPICTURE = 45,
    OPERATOR_SEARCHHISTORYALARM = 46,
};

// One pending request. cbfun is the result callback, the record callback
// (searches) or the position callback (playback table), by kind.
struct __TagMessgeParm {
    int kind = 0;
    int reqtype = 0;
    void* cbfun = nullptr;
    void* userdata = nullptr;
    void* param1 = nullptr; // channel context of a playback-table entry
    void* param2 = nullptr;
    int sendtime = 0;
};

} // namespace netaccess_tarvel
