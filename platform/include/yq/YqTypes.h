// Vocabulary shared by the client libraries: the YQ enumerations, the plain
// YQ records, the layout-table record and the e-map node enumerations. No Qt
// types here (the Qt-typed records are in yq/YqRecords.h). Enumerator names
// not fixed by the interface are ours.
#pragma once

#include <qd/QdBase.h>

class QDateTime;

namespace YQ {

// Registered as the Qt meta type "TabType".
enum TabType : int32_t {
    RealPlayTab = 1,  // live view
    PlayBackTab = 2,
    EMapTab = 5,      // electronic map
};
static_assert(sizeof(TabType) == 4);

// Registered as the Qt meta type "StateType".
enum StateType : int32_t {
    NormalState = 0,
    SettingState = 1, // view setup, map editing
};
static_assert(sizeof(StateType) == 4);

enum ModeType : int32_t {
    NormalMode = 0,
    ExportSelectionMode = 1, // playback tiles offer export check boxes
    CarouselMode = 2,        // view carousel
    FullScreenMode = 3,
};
static_assert(sizeof(ModeType) == 4);

// Registered as the Qt meta type "PlayControlType".
enum PlayControlType : int32_t {
    PlayControlNone = 0,     // not started
    PlayControlStop = 1,
    PlayControlPause = 2,
    PlayControlBackward = 3,
    PlayControlForward = 4,
    PlayControlResume = 5,
    PlayControlPreviousFrame = 6,
    PlayControlNextFrame = 7,
};
static_assert(sizeof(PlayControlType) == 4);

// Index into the speed texts "1/8" ... "16/1" handed to the playback
// control; 3 is normal speed.
enum PlaySpeed : int32_t {
    PlaySpeed1_8 = 0,
    PlaySpeed1_4 = 1,
    PlaySpeed1_2 = 2,
    PlaySpeed1_1 = 3,
    PlaySpeed2_1 = 4,
    PlaySpeed4_1 = 5,
    PlaySpeed8_1 = 6,
    PlaySpeed16_1 = 7,
};
static_assert(sizeof(PlaySpeed) == 4);

// 1-6: user rights, byte 48 + n - 1 of __tagQdUserRights.
// 7-25: channel rights, byte 144 + n - 7 of __tagQdUserChannelRights.
enum RightOperation : int32_t {
    SharedViews = 1,
    PrivateViews = 2,
    ViewLive = 3,
    ViewBrowse = 4,
    ViewSetup = 5,
    ManagementAccess = 6,
    Access = 7,
    AviExport = 8,
    JpegExport = 9,
    DatabaseExport = 10,
    VideoLive = 11,
    VideoBrowse = 12,
    Ptz = 13,
    ManagePresets = 14,
    Outputs = 15,
    Presets = 16,
    Events = 17,
    SmartSearch = 18,
    Sequences = 19,
    StartRecording = 20,
    AudioLive = 21,
    AudioBrowse = 22,
    SpeakerLive = 23,
    SpeakerSpeak = 24,
    SubscriptionAlarm = 25,
};
static_assert(sizeof(RightOperation) == 4);

// Notification numbers; the comment names the data the pointer carries.
enum NotifyType : int32_t {
    NotifyShowMessage = 1,         // QStringList* {title, text}
    NotifyHideMessage = 2,         // none
    NotifyExportCheck = 3,         // const bool*
    NotifyExport = 4,              // QWidget* anchor
    NotifyTabType = 5,             // const int* TabType
    NotifyPtz = 6,                 // __tagQdPtzParam*
    NotifyToolBarCommand = 7,      // _TOOLBAR_COMMAND*
    NotifyOpenView = 8,            // CTreeNodeInfo* view
    NotifyRecordElement = 9,       // __tagQdRecordElementParam*
    NotifyPlayCamera = 10,         // CTreeNodeInfo* camera
    NotifyAutoFill = 11,           // std::vector<CTreeNodeInfo*>*
    NotifyViewCarousel = 12,       // std::vector<CTreeNodeInfo*>* views
    NotifyViewClicked = 13,        // CTreeNodeInfo* view
    NotifyViewDeleting = 14,       // CTreeNodeInfo* view about to be deleted
    NotifyUnused15 = 15,           // none; nothing acts on it
    NotifyPlayControl = 16,        // const int* PlayControlType
    NotifyPlaySpeed = 17,          // const int* PlaySpeed
    NotifyPlayTime = 18,           // QDateTime*
    NotifySeekTime = 19,           // QDateTime*
    NotifyCellChannels = 20,       // std::vector<__tagQdChannelParam*>*
    NotifySelectedChannel = 21,    // __tagQdChannelParam* or null
    NotifyPropertyPanel = 22,      // QWidget* or null
    NotifyItemCleared = 23,        // 23-25: view-item update reasons, not routed; the cell was emptied
    NotifyItemDropped = 24,        // CTreeNodeInfo* dropped into the cell
    NotifyItemUpdate25 = 25,
    NotifyViewOpening = 26,        // null
    NotifyViewOpened = 27,         // null
    NotifyUnused28 = 28,
    NotifyPageData = 29,           // _PageData* of the new current workspace
    NotifyTileScale = 30,          // const bool*: display scale is 1
    NotifyTileScaleStale = 31,     // none: the scale the tool bar shows no longer belongs to a tile
    NotifyMode = 32,               // const int* ModeType
    NotifyRecordDataChanged = 33,  // none
    NotifyEMapShow = 34,           // EMapTreeNode* map
    NotifyEMapRemovePanel = 35,
    NotifyEMapNodeSelected = 36,   // EMapTreeNode* or null
    NotifyEMapItemDeleted = 37,    // EMapTreeNode*
    NotifyEMapRegionOpen = 38,     // EMapTreeNode* region
    NotifyEMapCameraClicked = 39,  // CTreeNodeInfo* camera
};
static_assert(sizeof(NotifyType) == 4);

enum TaskState : int32_t {
    WaitingState = 1,
    ExportingState = 2,
    FinishedState = 3,
    CancelState = 4,
    ErrorState = 5,
};
static_assert(sizeof(TaskState) == 4);

enum TaskErrorType : int32_t {
    NoError = 0,
    CreatePathError = 1,       // the output folder could not be made
    OpenStreamError = 2,       // the download ended with stream event 10
    ConnectionCloseError = 3,  // the download ended with stream event 3
    NoRecordError = 4,         // no recording lies in the task's range
};
static_assert(sizeof(TaskErrorType) == 4);

enum PageType : int32_t {
    EmptyPage = 0,             // "New Workspace"
    LivePlayPage = 1,          // live view and playback
    ViewSetupPage = 2,
    OptionsPage = 3,
    ExportListPage = 4,
    RecorderPlaybackPage = 5,
    AlarmListPage = 6,
    EMapPage = 7,
    DeviceManagementPage = 8,
    StoreSchedulePage = 9,
    UserManagementPage = 10,
};
static_assert(sizeof(PageType) == 4);

// One notification, built on the sender's stack; the data belongs to the
// sender and lives only for the call.
struct _NOTIFY_PARAM {
    NotifyType type;           // not set by the constructor
    uint8_t reserved4[4];
    const void* data;

    _NOTIFY_PARAM() : data(nullptr) {}
};
static_assert(sizeof(_NOTIFY_PARAM) == 16);
static_assert(offsetof(_NOTIFY_PARAM, type) == 0);
static_assert(offsetof(_NOTIFY_PARAM, reserved4) == 4);
static_assert(offsetof(_NOTIFY_PARAM, data) == 8);
static_assert(std::is_standard_layout_v<_NOTIFY_PARAM> && std::is_trivially_copyable_v<_NOTIFY_PARAM>);

// The command of a tool-bar notification (_TOOLBAR_COMMAND::command): what
// the tool bar raises and the main window and the pages act on.
enum ToolBarCommand : int32_t {
    LogOutCommand = 0,
    ScaleCommand = 1,              // value: stretch off or on, zoom 1.0, 2.0 or 3.0
    LayoutCommand = 2,             // layoutType; opens the live view page
    SnapshotCommand = 4,
    StopAllCommand = 5,
    StartAllCommand = 6,
    GoToTimeCommand = 12,          // argument
    RecorderPlaybackCommand = 13,
    ExportListCommand = 14,
    AlarmListCommand = 15,
    ViewSetupCommand = 16,
    OptionsCommand = 17,
    DeviceManagementCommand = 18,
    StoreScheduleCommand = 19,
    UserManagementCommand = 20,
    AboutCommand = 21,
    MapViewCommand = 22,
    MapEditCommand = 23,
    DeleteMapCommand = 24,
    DeleteMapItemsCommand = 25,
};
static_assert(sizeof(ToolBarCommand) == 4);

// Data of notification 7; the sender zeroes it before filling it.
struct _TOOLBAR_COMMAND {
    int32_t command;
    uint8_t reserved4[4];
    QDateTime* argument;       // GoToTimeCommand; null otherwise
    int32_t layoutType;        // LayoutCommand
    int32_t value;             // ScaleCommand: 0 stretch off, 1 on, 2 zoom 1.0, 3 zoom 2.0, 4 zoom 3.0
    uint8_t reserved24[8];
};
static_assert(sizeof(_TOOLBAR_COMMAND) == 32);
static_assert(offsetof(_TOOLBAR_COMMAND, command) == 0);
static_assert(offsetof(_TOOLBAR_COMMAND, reserved4) == 4);
static_assert(offsetof(_TOOLBAR_COMMAND, argument) == 8);
static_assert(offsetof(_TOOLBAR_COMMAND, layoutType) == 16);
static_assert(offsetof(_TOOLBAR_COMMAND, value) == 20);
static_assert(offsetof(_TOOLBAR_COMMAND, reserved24) == 24);
static_assert(std::is_standard_layout_v<_TOOLBAR_COMMAND> && std::is_trivially_copyable_v<_TOOLBAR_COMMAND>);

// The process-wide notification callback.
typedef int (*NotifyCallback)(const _NOTIFY_PARAM* notification, void* user);

} // namespace YQ

// The earlier client logic spells the same vocabulary QD::.
namespace QD = YQ;

// A row of the layout table, returned by value; zeros for an unknown layout.
struct _LayoutItemCountInfo {
    int itemCount = 0;
    int rows = 0;              // 0 for a special layout
    int columns = 0;           // 0 for a special layout
    bool regular = false;      // cells form a plain rows x columns grid
};

// What a node of the e-map tree answers through nodeData / setNodeData.
typedef enum __enumEMapTreeNodeDataType : int32_t {
    EMapDataPos = 0,              // QPointF
    EMapDataNodeType = 1,         // int, EMapNodeType
    EMapDataIcon = 2,             // QPixmap
    EMapDataImage = 3,            // QPixmap
    EMapDataImagePath = 4,        // QString
    EMapDataDisplayName = 5,      // QString
    EMapDataDescription = 6,      // QString
    EMapDataPropertyWidget = 7,   // new property editor as qlonglong; the caller owns it
    EMapDataRefGuid = 8,          // channel GUID of an item
    EMapDataGuid = 9,             // the node's own id
    EMapDataCityName = 10,        // QString
    EMapDataZoom = 11,            // int
    EMapDataRecord = 12,          // QD_EMAP_INFO or QD_EMAP_ITEM_PARAM
} EMapTreeNodeDataType;
static_assert(sizeof(__enumEMapTreeNodeDataType) == 4);

enum EMapNodeType : int32_t {
    EMapNodeNone = 0,             // the root, and an item of unknown type
    EMapNodePictureMap = 2,
    EMapNodeGisMap = 3,
    EMapNodeHotRegion = 4,        // a map with a parent map
    EMapNodeItem3 = 5,            // an item of record item type 3
    EMapNodeCamera = 6,
    EMapNodeAudio = 7,
    EMapNodeAlarmIn = 8,
    EMapNodeAlarmOut = 9,
};
static_assert(sizeof(EMapNodeType) == 4);

// Change status of an e-map node; saved as edit state status - 1.
enum __enumEMapTreeNodeDataStatusType : int32_t {
    EMapStatusUnchanged = 0,      // not sent
    EMapStatusNew = 1,            // edit state 0, insert
    EMapStatusModified = 2,       // edit state 1, replace
    EMapStatusDeleted = 3,        // edit state 2, delete; stays in the tree, hidden
};
static_assert(sizeof(__enumEMapTreeNodeDataStatusType) == 4);
