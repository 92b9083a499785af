// Enumerations shared by the client SDK, the shared-data library, the server
// SDK and the access plug-ins. All are 32 bits wide so any int value is
// representable and the C entry points keep the int ABI.
#pragma once

#include <qd/QdBase.h>

// Protocol family of a device record.
typedef enum __enumQdVenderType : int32_t {
    QD_VENDER_NONE = 0,     // "Auto", or a text that did not parse
    QD_VENDER_QUENDRA = 13, // the maker's own device protocol
    QD_VENDER_ONVIF = 14,
} QD_VENDER_TYPE;
static_assert(sizeof(__enumQdVenderType) == 4);

typedef enum __enumQdDeviceType : int32_t {
    QD_DEVICE_TYPE_NONE = 0,
    QD_DEVICE_TYPE_DVR = 101, // logs in with the encrypted login
    QD_DEVICE_TYPE_NVR = 102,
    QD_DEVICE_TYPE_IDVR = 106,
    QD_DEVICE_TYPE_XVR = 107,
    QD_DEVICE_TYPE_P2P_IPC = 108,
    QD_DEVICE_TYPE_P2P_NVR = 110, // P2P NVR or XVR
    QD_DEVICE_TYPE_P2P_FISHEYE = 112,
    QD_DEVICE_TYPE_IPC = 201,
    QD_DEVICE_TYPE_FISHEYE = 208,
    QD_DEVICE_TYPE_SERVER = 902, // the recording server seen as a device
} QD_DEVICE_TYPE;
static_assert(sizeof(__enumQdDeviceType) == 4);

namespace qd {
// True for the device types reached through the cloud (P2P IPC, NVR and
// fisheye), which are known by their MAC rather than an address.
inline bool isP2PDeviceType(int type)
{
    return type == QD_DEVICE_TYPE_P2P_IPC || type == QD_DEVICE_TYPE_P2P_NVR || type == QD_DEVICE_TYPE_P2P_FISHEYE;
}
} // namespace qd

// Request kinds of the configuration calls and of their result callbacks.
typedef enum __enumQdDeviceReqType : int32_t {
    dev_req_none = 0, // report of an e-map picture upload
    dev_req_add_device_info = 1,
    dev_req_update_device_info = 2,
    dev_req_delete_device_info = 3,
    dev_req_get_user_device_info = 5,
    dev_req_get_all_device_info = 6,
    dev_req_search_device_found = 7, // one device found by the LAN search
    dev_req_search_device_end = 8,   // the LAN search ended

    dev_req_add_storage_info = 101,
    dev_req_update_storage_info = 102,
    dev_req_delete_storage_info = 103,
    dev_req_get_channel_storage_info = 104,
    dev_req_get_all_storage_info = 105,

    dev_req_add_channel_schedule = 201,
    dev_req_update_channel_schedule = 202,
    dev_req_delete_channel_schedule = 203,

    dev_req_add_online_schedule = 301,
    dev_req_update_online_schedule = 302,
    dev_req_delete_online_schedule = 303,
    dev_req_get_online_schedule = 305,

    dev_req_add_record_schedule = 381,
    dev_req_update_record_schedule = 382,
    dev_req_delete_record_schedule = 383,
    dev_req_get_record_schedule = 385,

    dev_req_add_user_info = 401,
    dev_req_update_user_info = 402,
    dev_req_delete_user_info = 403,
    dev_req_get_user_info = 404, // by GUID; the session's user on a server
    dev_req_get_all_user_info = 405,

    dev_req_add_channel_rights = 501,
    dev_req_update_channel_rights = 502,
    dev_req_delete_user_channel_rights = 503, // all rights of the key's user
    dev_req_get_user_channel_rights = 504,
    dev_req_query_channel_rights = 505,

    dev_req_get_view_group_info = 602,
    dev_req_set_view_group_data = 603,
    dev_req_get_view_group_data = 604,

    dev_req_get_server_info = 805,
    dev_req_get_net_param = 902,

    dev_req_add_archive_info = 1001,
    dev_req_update_archive_info = 1002,
    dev_req_delete_archive_info = 1003,

    dev_req_alarm_begin = 1101,
    dev_req_alarm_end = 1102,

    dev_req_set_emap_info = 1201,
    dev_req_get_emap_info = 1202,
    dev_req_get_emap_info2 = 1203,

    dev_req_search_history_alarm = 1301,

    dev_req_common_cmd = 2301,        // one statement
    dev_req_common_cmd_delete = 2305, // "delete from %s"
} QD_DEVICE_REQ_TYPE;
static_assert(sizeof(__enumQdDeviceReqType) == 4);

typedef enum __enumQdRecordMode : int32_t {
    QD_RECORD_MODE_NONE = 0,
    QD_RECORD_MODE_NORMAL = 1,
    QD_RECORD_MODE_ALARM = 2,
    QD_RECORD_MODE_ALL = 3, // search filter only
} QD_RECORD_MODE;
static_assert(sizeof(__enumQdRecordMode) == 4);

// Types 1, 2 and 5 are the ones the time line draws.
typedef enum __enumQdRecordType : int32_t {
    QD_RECORD_TYPE_NONE = 0,
    QD_RECORD_TYPE_1 = 1,
    QD_RECORD_TYPE_2 = 2,
    QD_RECORD_TYPE_5 = 5,
} QD_RECORD_TYPE;
static_assert(sizeof(__enumQdRecordType) == 4);

// How a playback is requested; also the mode of a playback record.
typedef enum __enumQdSearchMode : int32_t {
    QD_SEARCH_MODE_BY_FILE = 1, // recorder playback page, by record piece
    QD_SEARCH_MODE_BY_TIME = 2, // by time range (normal playback)
} QD_SEARCH_MODE;
static_assert(sizeof(__enumQdSearchMode) == 4);

typedef enum __enumQdStreamType : int32_t {
    QD_STREAM_MAIN = 0,
    QD_STREAM_SUB = 1,
    QD_STREAM_THIRD = 2,
} QD_STREAM_TYPE;
static_assert(sizeof(__enumQdStreamType) == 4);

// Layouts of a view; cell counts and grids live with the layout helpers.
typedef enum __enumQdViewLayoutType : int32_t {
    QD_LAYOUT_1X1 = 0,
    QD_LAYOUT_2X2 = 1,
    QD_LAYOUT_1P5 = 2,
    QD_LAYOUT_2X3 = 3,
    QD_LAYOUT_3X2 = 4,
    QD_LAYOUT_1P7 = 5,
    QD_LAYOUT_3X3 = 6,
    QD_LAYOUT_1P12 = 7,
    QD_LAYOUT_4X4 = 8,
    QD_LAYOUT_2P18 = 9,
    QD_LAYOUT_5X5 = 10,
    QD_LAYOUT_6X6 = 11,
    QD_LAYOUT_7X7 = 12,
    QD_LAYOUT_8X8 = 13,
    QD_LAYOUT_9X9 = 14,
    QD_LAYOUT_10X10 = 15,
    QD_LAYOUT_3X4 = 16,
    QD_LAYOUT_4X3 = 17,
    QD_LAYOUT_6X8 = 18,
    QD_LAYOUT_8X6 = 19,
    QD_LAYOUT_9X12 = 20,
    QD_LAYOUT_12X9 = 21,
} QD_VIEW_LAYOUT_TYPE;
static_assert(sizeof(__enumQdViewLayoutType) == 4);

// Aspect of a view's cells; any other value reads as 1:1.
typedef enum __enumQdViewLayoutTypeProperty : int32_t {
    QD_ASPECT_4_3 = 0,
    QD_ASPECT_4_3_PORTRAIT = 1,
    QD_ASPECT_16_9 = 2,
    QD_ASPECT_16_9_PORTRAIT = 3,
    QD_ASPECT_1_1 = 4,
} QD_VIEW_LAYOUT_TYPE_PROPERTY;
static_assert(sizeof(__enumQdViewLayoutTypeProperty) == 4);

typedef enum __enumQdEMapType : int32_t {
    QD_EMAP_PICTURE = 1,
    QD_EMAP_GIS = 2,
} QD_EMAP_TYPE;
static_assert(sizeof(__enumQdEMapType) == 4);

typedef enum __enumQdEMapItemType : int32_t {
    QD_EMAP_ITEM_3 = 3, // shown as a node of its own kind, no name given
    QD_EMAP_ITEM_CAMERA = 4,
    QD_EMAP_ITEM_AUDIO = 5,
    QD_EMAP_ITEM_ALARM_IN = 6,
    QD_EMAP_ITEM_ALARM_OUT = 7,
} QD_EMAP_ITEM_TYPE;
static_assert(sizeof(__enumQdEMapItemType) == 4);

// Node types of the shared-data library's tree (CTreeNodeInfo).
enum TreeNodeType : int32_t {
    TreeNodeType_Server = 2,
    TreeNodeType_Device = 4,
    TreeNodeType_Channel = 5,
    TreeNodeType_ViewGroup = 6,
    TreeNodeType_Group = 7,
    TreeNodeType_View = 8,
    TreeNodeType_ViewItem = 9,
    TreeNodeType_HtmlPage = 10,
    TreeNodeType_Image = 11,
    TreeNodeType_EMap = 12,
    TreeNodeType_Carousel = 13,
    TreeNodeType_Hotspot = 14,
};
static_assert(sizeof(TreeNodeType) == 4);

enum TreeNodeStatus : int32_t {
    TreeNodeStatus_Normal = 0,
    TreeNodeStatus_Deleted = 2,
};
static_assert(sizeof(TreeNodeStatus) == 4);

// viewGroupType of a view-group record.
enum QdViewGroupKind : int32_t {
    QD_VIEW_GROUP_SHARED = 1,
    QD_VIEW_GROUP_PRIVATE = 3,
};
static_assert(sizeof(QdViewGroupKind) == 4);

// itemKind of a view item record (the cell's content).
enum QdViewItemKind : int32_t {
    QD_EMPTY_VIEW_ITEM = 0,
    QD_CAMERA_VIEW_ITEM = 1,
    QD_WEB_VIEW_ITEM = 2,
    QD_PICTURE_VIEW_ITEM = 3,
    QD_NO_WINDOW_VIEW_ITEM = 4,
    QD_CAROUSEL_VIEW_ITEM = 5,
    QD_HOTSPOT_VIEW_ITEM = 6,
};
static_assert(sizeof(QdViewItemKind) == 4);

// userType of a user record.
enum QdUserType : int32_t {
    QD_USER_SUPER = 1,
    QD_USER_ADMINISTRATOR = 2,
    QD_USER_OPERATOR = 5,
    // Ours: an account of the system itself (the storage push's), not a
    // person's: no rights, no database account, only its own requests.
    QD_USER_SYSTEM = 9,
};
static_assert(sizeof(QdUserType) == 4);
