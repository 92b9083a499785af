/*
 * Builds the client's tool bar and keeps it in step with the page being shown. Clicks leave as
 * notifications: command, layout and scale buttons go through sendCommand, which packs a record,
 * while tabs, full screen, PTZ and export use notification types of their own. State comes in
 * through init, unInit and setNotify, and checkPageButton and updateGroups derive the checked page
 * button and the visible groups from the page type, tab and tab kind. Button handlers hang on
 * clicked, which Qt does not emit for setChecked, so incoming state never echoes back as a
 * command.
 */
#include "YqToolBar.h"

#include "PtzPanel.h"

#include <CalendarPicker.h>
#include <LayoutTable.h>
#include <SkinMgr.h>
#include <YqLogic.h>
#include <yq/YqRecords.h>

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QVariant>

#include <cstring>

namespace {

// The layout menu offers the values 0 to 21, each passed on unchanged as the layout type.
constexpr int kLayoutCount = 22;
constexpr int kPageButtonCount = 4;
constexpr int kDeviceMgrIndex = 3;
// Button ids run from 0 to 3, so -1 can never name a real button.
constexpr int kNoPageButton = -1;

// Tab type each page button stands for; the device management button opens
// a page instead.
constexpr int kPageButtonTabs[kPageButtonCount] = {YQ::RealPlayTab, YQ::PlayBackTab, YQ::EMapTab, 0};

// The main window lays its own log-out button over the right end of the bar.
constexpr int kRightMargin = 24;

const char kSkinFolder[] = "ToolBar";

void uncheckAll(QButtonGroup* group)
{
    // An exclusive group keeps one button checked; uncheck through a
    // non-exclusive moment.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    // Exclusivity has to come back, since later calls check one button and rely on the group to
    // uncheck the previous one.
    group->setExclusive(true);
}

} // namespace

// The groups are added from left to right, and the stretch pushes the tools group to the right
// end. updateGroups comes last because it dereferences the groups and the PTZ button made by the
// build methods.
YqToolBar::YqToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toolBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(4, 2, kRightMargin, 2);
    bar->setSpacing(12);
    buildPageGroup(bar);
    buildLiveGroup(bar);
    buildPlaybackGroup(bar);
    buildMapGroup(bar);
    bar->addStretch(1);
    buildToolsGroup(bar);

    _ptzPanel = new PtzPanel(this);
    _ptzPanel->hide();
    connect(_ptzPanel, &PtzPanel::ptzRequested, this, &YqToolBar::onPtzRequested);

    _timePicker = new CalendarPicker(this);
    _timePicker->setWindowFlags(Qt::Popup);
    _timePicker->hide();
    connect(_timePicker, &CalendarPicker::dateTimeCommited, this, [this](const QDateTime& chosen) {
        // The signal hands over a const value while the command record takes a plain pointer,
        // hence the copy. It lives only until the lambda returns, so a receiver that needs the
        // time later must copy it.
        QDateTime time = chosen;
        sendCommand(YQ::GoToTimeCommand, 0, 0, &time);
    });

    updateGroups();
}

YqToolBar::~YqToolBar() = default;

// Gives the group its own horizontal layout, which addButton later finds through group->layout().
// Hiding the returned widget hides all the buttons in it at once.
QWidget* YqToolBar::addGroup(QHBoxLayout* bar, const char* name)
{
    auto* group = new QWidget(this);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    bar->addWidget(group);
    return group;
}

// Creates the button without connecting it; the caller decides what a click does. The kind sets
// both whether the button can stay checked and the buttonType property.
QToolButton* YqToolBar::addButton(QWidget* group, const char* name, const QString& text, const char* icon,
                                  ButtonKind kind)
{
    auto* button = new QToolButton(group);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(text);
    button->setCheckable(kind == ButtonKind::Check);
    // Indexed by the numeric value of ButtonKind, so the order here must follow the enumerators; a
    // new kind needs an entry as well.
    static const char* const kTypes[] = {"typeToolBtn", "typeCheckBtn", "typeIconBtn"};
    button->setProperty("buttonType", QString::fromLatin1(kTypes[static_cast<int>(kind)]));
    button->setIconSize(QSize(24, 24));
    // A picture missing from the skin leaves the text, so the button still
    // reads and works.
    const QPixmap picture = yqSkinMgr()->getPixmap(QString::fromLatin1(kSkinFolder), QString::fromLatin1(icon), QSize(), -1, -1);
    if (picture.isNull()) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(QIcon(picture));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    group->layout()->addWidget(button);
    return button;
}

void YqToolBar::addCommandButton(QWidget* group, const char* name, const QString& text, const char* icon,
                                 YQ::ToolBarCommand command, ButtonKind kind)
{
    QToolButton* button = addButton(group, name, text, icon, kind);
    connect(button, &QToolButton::clicked, this, [this, command]() { sendCommand(command); });
}

// A page button's index doubles as its id in the button group, and selectIndex and checkPageButton
// look buttons up by that id.
void YqToolBar::buildPageGroup(QHBoxLayout* bar)
{
    QWidget* group = addGroup(bar, "pageGroup");
    _pageButtons = new QButtonGroup(this);
    struct PageButton {
        const char* name;
        QString text;
        const char* icon;
    };
    // The order is fixed by kPageButtonTabs, kDeviceMgrIndex and the literal ids in
    // checkPageButton. Moving an entry here means changing all three.
    const PageButton pages[kPageButtonCount] = {
        {"liveViewBtn", tr("Live View"), "liveView.png"},
        {"playbackBtn", tr("Playback"), "playback.png"},
        {"eMapBtn", tr("E-Map"), "eMap.png"},
        {"deviceMgrBtn", tr("Device Management"), "deviceMgr.png"},
    };
    for (int index = 0; index < kPageButtonCount; ++index) {
        QToolButton* button = addButton(group, pages[index].name, pages[index].text, pages[index].icon,
                                        ButtonKind::Check);
        _pageButtons->addButton(button, index);
        // The page buttons are the bar's main entries: they keep their names.
        if (!button->icon().isNull())
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Device management has no tab, so its click sends a command and leaves _tab and the
        // visible groups alone until page data arrives.
        if (index == kDeviceMgrIndex) {
            connect(button, &QToolButton::clicked, this, [this]() { sendCommand(YQ::DeviceManagementCommand); });
            continue;
        }
        const int tab = kPageButtonTabs[index];
        connect(button, &QToolButton::clicked, this, [this, tab]() { onPageButtonClicked(tab); });
    }
}

// Holds the layout, scale and capture controls. It also shows while a live view page is in
// playback, when only its PTZ button is hidden.
void YqToolBar::buildLiveGroup(QHBoxLayout* bar)
{
    _liveGroup = addGroup(bar, "liveGroup");

    struct LayoutButton {
        const char* name;
        int layout;
        const char* icon;
    };
    const LayoutButton layouts[] = {
        {"layout1x1Btn", QD_LAYOUT_1X1, "layout1x1.png"},
        {"layout2x2Btn", QD_LAYOUT_2X2, "layout2x2.png"},
        {"layout3x3Btn", QD_LAYOUT_3X3, "layout3x3.png"},
        {"layout4x4Btn", QD_LAYOUT_4X4, "layout4x4.png"},
    };
    for (const LayoutButton& spec : layouts) {
        const QString text = tr("Layout %1").arg(getLayoutName(static_cast<__enumQdViewLayoutType>(spec.layout)));
        QToolButton* button = addButton(_liveGroup, spec.name, text, spec.icon, ButtonKind::Tool);
        // The lambda outlives the loop and the local table, so it captures the number by value.
        const int layout = spec.layout;
        connect(button, &QToolButton::clicked, this, [this, layout]() { sendLayout(layout); });
    }

    QToolButton* more = addButton(_liveGroup, "layoutMenuBtn", tr("More Layouts"), "layoutMenu.png", ButtonKind::Tool);
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("layoutMenu"));
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        QAction* action = menu->addAction(getLayoutName(static_cast<__enumQdViewLayoutType>(layout)));
        action->setObjectName(QStringLiteral("layoutAction%1").arg(layout));
        connect(action, &QAction::triggered, this, [this, layout]() { sendLayout(layout); });
    }
    more->setMenu(menu);
    // With InstantPopup a press opens the menu straight away; the button itself sends no layout,
    // only the menu's actions do.
    more->setPopupMode(QToolButton::InstantPopup);

    _scaleButtons = new QButtonGroup(this);
    struct ScaleButton {
        const char* name;
        QString text;
        const char* icon;
    };
    // The position in this table is both the button's id and the value sent with ScaleCommand. A
    // tile takes 0 as keep the aspect, 1 as stretch, and 2, 3 and 4 as zoom 1.0, 2.0 and 3.0, so
    // entries must not be reordered.
    const ScaleButton scales[] = {
        {"stretchOffBtn", tr("Keep Aspect Ratio"), "stretchOff.png"},
        {"stretchOnBtn", tr("Stretch"), "stretchOn.png"},
        {"zoom1Btn", tr("Zoom 1.0x"), "zoom1.png"},
        {"zoom2Btn", tr("Zoom 2.0x"), "zoom2.png"},
        {"zoom3Btn", tr("Zoom 3.0x"), "zoom3.png"},
    };
    int value = 0;
    for (const ScaleButton& spec : scales) {
        QToolButton* button = addButton(_liveGroup, spec.name, spec.text, spec.icon, ButtonKind::Check);
        _scaleButtons->addButton(button, value);
        // The value is captured by copy, so the increment that follows does not change what this
        // button sends.
        connect(button, &QToolButton::clicked, this, [this, value]() { sendCommand(YQ::ScaleCommand, 0, value); });
        ++value;
    }

    addCommandButton(_liveGroup, "snapshotBtn", tr("Snapshot"), "snapshot.png", YQ::SnapshotCommand);
    addCommandButton(_liveGroup, "stopAllBtn", tr("Stop All"), "stopAll.png", YQ::StopAllCommand);
    addCommandButton(_liveGroup, "startAllBtn", tr("Start All"), "startAll.png", YQ::StartAllCommand);
    _ptzButton = addButton(_liveGroup, "ptzBtn", tr("PTZ"), "ptz.png", ButtonKind::Tool);
    connect(_ptzButton, &QToolButton::clicked, this, &YqToolBar::onPtzButtonClicked);
    QToolButton* fullScreen = addButton(_liveGroup, "fullScreenBtn", tr("Full Screen"), "fullScreen.png",
                                        ButtonKind::Tool);
    connect(fullScreen, &QToolButton::clicked, this, [this]() { sendInt(YQ::NotifyMode, YQ::FullScreenMode); });
}

void YqToolBar::buildPlaybackGroup(QHBoxLayout* bar)
{
    _playbackGroup = addGroup(bar, "playbackGroup");
    _exportButton = addButton(_playbackGroup, "exportBtn", tr("Export"), "export.png", ButtonKind::Tool);
    // The data travels as an untyped pointer. Casting to QWidget* first fixes the type that the
    // receiver has to cast back to.
    connect(_exportButton, &QToolButton::clicked, this,
            [this]() { notify(YQ::NotifyExport, static_cast<QWidget*>(_exportButton)); });
    _selectAllButton = addButton(_playbackGroup, "selectAllBtn", tr("Select All"), "selectAll.png",
                                 ButtonKind::Check);
    // The new check state is passed by address and is valid only during the call. Since this hangs
    // on clicked, the reset in unInit unchecks the button without sending a notification.
    connect(_selectAllButton, &QToolButton::clicked, this, [this](bool checked) {
        const bool all = checked;
        notify(YQ::NotifyExportCheck, &all);
    });
    _goToTimeButton = addButton(_playbackGroup, "goToTimeBtn", tr("Go to Time"), "goToTime.png", ButtonKind::Tool);
    connect(_goToTimeButton, &QToolButton::clicked, this, &YqToolBar::onGoToTimeClicked);
}

void YqToolBar::buildMapGroup(QHBoxLayout* bar)
{
    _mapGroup = addGroup(bar, "mapGroup");
    addCommandButton(_mapGroup, "mapViewBtn", tr("View Map"), "mapView.png", YQ::MapViewCommand);
    addCommandButton(_mapGroup, "mapEditBtn", tr("Edit Map"), "mapEdit.png", YQ::MapEditCommand);
    addCommandButton(_mapGroup, "deleteMapBtn", tr("Delete Map"), "deleteMap.png", YQ::DeleteMapCommand);
    // This button gets two handlers on clicked, and Qt runs them in the order they were connected:
    // the delete command goes out first, then the removal of the panel.
    addCommandButton(_mapGroup, "deleteItemsBtn", tr("Delete Selected Items"), "deleteItems.png",
                     YQ::DeleteMapItemsCommand);
    // The editor of a deleted item goes with it: a GIS marker's deletion
    // tells the property bar nothing of its own.
    connect(_mapGroup->findChild<QToolButton*>(QStringLiteral("deleteItemsBtn")), &QToolButton::clicked, this,
            [this]() { notify(YQ::NotifyEMapRemovePanel, nullptr); });
}

// These entries do not depend on the page: updateGroups never touches this group, so it stays in
// place whatever is shown.
void YqToolBar::buildToolsGroup(QHBoxLayout* bar)
{
    QWidget* group = addGroup(bar, "toolsGroup");
    addCommandButton(group, "recorderPlaybackBtn", tr("Recorder Playback"), "recorderPlayback.png",
                     YQ::RecorderPlaybackCommand);
    addCommandButton(group, "exportListBtn", tr("Export List"), "exportList.png", YQ::ExportListCommand);
    addCommandButton(group, "alarmListBtn", tr("Alarm List"), "alarmList.png", YQ::AlarmListCommand);
    addCommandButton(group, "viewSetupBtn", tr("View Setup"), "viewSetup.png", YQ::ViewSetupCommand);
    addCommandButton(group, "optionsBtn", tr("Options"), "options.png", YQ::OptionsCommand);
    addCommandButton(group, "storeScheduleBtn", tr("Store Schedule"), "storeSchedule.png", YQ::StoreScheduleCommand);
    addCommandButton(group, "userMgrBtn", tr("User Management"), "userMgr.png", YQ::UserManagementCommand);
    addCommandButton(group, "aboutBtn", tr("About"), "about.png", YQ::AboutCommand, ButtonKind::Icon);
    addCommandButton(group, "logoutBtn", tr("Log Out"), "logout.png", YQ::LogOutCommand, ButtonKind::Icon);
}

// Only moves the check mark: no tab change is sent and the visible groups stay as they are. An id
// without a button is ignored.
void YqToolBar::selectIndex(int index)
{
    QAbstractButton* button = _pageButtons->button(index);
    if (button == nullptr)
        return;
    button->setChecked(true);
}

// Starts from an empty page, so until page data arrives the tab alone decides which button is
// checked and which groups show. The scale is cleared because no tile has reported one yet.
void YqToolBar::init(YQ::TabType tab, YQ::StateType state, void*)
{
    _tab = tab;
    _state = state;
    _pageType = YQ::EmptyPage;
    _tabKind = 0;
    clearScale();
    checkPageButton();
    updateGroups();
}

void YqToolBar::unInit(void*)
{
    hidePopups();
    // Tab 0 stands for no tab: checkPageButton skips it, so together with the empty page type it
    // leaves no page button checked.
    _tab = static_cast<YQ::TabType>(0);
    _state = YQ::NormalState;
    _pageType = YQ::EmptyPage;
    _tabKind = 0;
    clearScale();
    _selectAllButton->setChecked(false);
    checkPageButton();
    updateGroups();
}

// The type decides how the untyped data is read: a _PageData record for page data, a bool for a
// tile's scale. Null data is ignored for both, and types not listed here have no effect on the
// bar.
void YqToolBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    switch (notification->type) {
    case YQ::NotifyPageData:
        if (notification->data != nullptr)
            showPageData(*static_cast<const YQ::_PageData*>(notification->data));
        return;
    case YQ::NotifyTileScale:
        if (notification->data == nullptr)
            return;
        // Only a scale of 1 is known to match a button; any other scale
        // leaves none checked rather than a wrong one.
        if (*static_cast<const bool*>(notification->data))
            _scaleButtons->button(2)->setChecked(true);
        else
            clearScale();
        return;
    case YQ::NotifyTileScaleStale:
        clearScale();
        return;
    default:
        return;
    }
}

// Common exit for everything sent as a tool bar command. The record is on the stack and argument
// is only borrowed, so a receiver must copy whatever it wants to keep after notify returns.
void YqToolBar::sendCommand(YQ::ToolBarCommand command, int layout, int value, QDateTime* argument)
{
    YQ::_TOOLBAR_COMMAND record;
    // Zeroing first means that no field or padding byte reaches the receivers uninitialized.
    std::memset(&record, 0, sizeof record);
    record.command = command;
    record.argument = argument;
    record.layoutType = layout;
    record.value = value;
    notify(YQ::NotifyToolBarCommand, &record);
}

void YqToolBar::sendLayout(int layout)
{
    sendCommand(YQ::LayoutCommand, layout);
    // A new layout drops the tile selection, so the scale shown here no
    // longer belongs to a tile; the notice comes back to this bar through
    // the main window.
    notify(YQ::NotifyTileScaleStale, nullptr);
}

// Passes the number by address, so the receiver has to read it as a const int before the call
// returns.
void YqToolBar::sendInt(YQ::NotifyType type, int value)
{
    const int data = value;
    notify(type, &data);
}

// Updates the bar before telling anyone, so page data that arrives during the notification has the
// last word. On an empty page the groups switch at once. On a map page they stay, because
// updateGroups ignores _tab there, and change only with the next page data. The click has already
// moved the check mark.
void YqToolBar::onPageButtonClicked(int tab)
{
    _tab = static_cast<YQ::TabType>(tab);
    // A live view page switches between live and playback in place, so no
    // new workspace data follows; the bar follows the click itself.
    if (_pageType == YQ::LivePlayPage && (tab == YQ::RealPlayTab || tab == YQ::PlayBackTab))
        _tabKind = tab == YQ::PlayBackTab ? 1 : 0;
    updateGroups();
    sendInt(YQ::NotifyTabType, tab);
}

void YqToolBar::onPtzButtonClicked()
{
    popUpBelow(_ptzPanel, _ptzButton);
    // Announces the panel; no part of the client acts on it yet.
    notify(YQ::NotifyUnused15, nullptr);
}

void YqToolBar::onGoToTimeClicked()
{
    QDateTime now = QDateTime::currentDateTime();
    // Each opening starts at the current time, not at the time chosen before.
    _timePicker->setDateTime(now);
    popUpBelow(_timePicker, _goToTimeButton);
}

// Wraps a panel request in the SDK's record. Holding the ring's up button sends kind 1 with
// command 13, and letting go sends kind 2 with the same command; the remaining fields stay zero.
void YqToolBar::onPtzRequested(int kind, int command)
{
    __tagQdPtzParam ptz;
    std::memset(&ptz, 0, sizeof ptz);
    ptz.kind = kind;
    ptz.command = command;
    notify(YQ::NotifyPtz, &ptz);
}

// Takes over the page now in front. Both fields must be stored before the two refresh calls, which
// read them. _tab is left alone, as it counts only while the page is empty.
void YqToolBar::showPageData(const YQ::_PageData& page)
{
    _pageType = page.pageType;
    _tabKind = page.tabKind;
    // An open popup belongs to a button that the new page may hide, so both are closed first.
    hidePopups();
    checkPageButton();
    updateGroups();
}

// Derives the checked page button from the stored state. An empty page goes by the tab, any other
// by its type: a live view page with tab kind 1 checks button 1, Playback, and with any other kind
// button 0. Page types without a button, such as recorder playback, leave none checked.
void YqToolBar::checkPageButton()
{
    int index = kNoPageButton;
    switch (_pageType) {
    case YQ::EmptyPage:
        for (int i = 0; i < kPageButtonCount; ++i) {
            // The device management entry holds 0 and must not match the cleared tab, which is 0
            // too.
            if (kPageButtonTabs[i] != 0 && kPageButtonTabs[i] == _tab)
                index = i;
        }
        break;
    case YQ::LivePlayPage:
        index = _tabKind == 1 ? 1 : 0;
        break;
    case YQ::EMapPage:
        index = 2;
        break;
    case YQ::DeviceManagementPage:
        index = kDeviceMgrIndex;
        break;
    default:
        break;
    }
    if (index == kNoPageButton) {
        uncheckAll(_pageButtons);
        return;
    }
    // The group is exclusive, so checking this button also unchecks the one before it.
    _pageButtons->button(index)->setChecked(true);
}

// Groups can overlap. A live view page with tab kind 1 shows the live and the playback group
// together, while recorder playback shows the playback group alone. A page that meets none of the
// conditions, such as device management, hides all three. _tab counts only on an empty page.
void YqToolBar::updateGroups()
{
    const bool empty = _pageType == YQ::EmptyPage;
    const bool live = _pageType == YQ::LivePlayPage || (empty && (_tab == YQ::RealPlayTab || _tab == YQ::PlayBackTab));
    const bool playback = (_pageType == YQ::LivePlayPage && _tabKind == 1) || _pageType == YQ::RecorderPlaybackPage ||
                          (empty && _tab == YQ::PlayBackTab);
    const bool map = _pageType == YQ::EMapPage || (empty && _tab == YQ::EMapTab);
    _liveGroup->setVisible(live);
    // Recorded video has no camera head to move.
    _ptzButton->setVisible(!playback);
    _playbackGroup->setVisible(playback);
    _mapGroup->setVisible(map);
}

// No checked scale button means that the scale is unknown or matches none of the buttons. Nothing
// is sent to the tile.
void YqToolBar::clearScale()
{
    uncheckAll(_scaleButtons);
}

void YqToolBar::hidePopups()
{
    _ptzPanel->hide();
    _timePicker->hide();
}

// Popups are top-level windows placed in screen coordinates, so the anchor's lower left corner is
// mapped to global. Size and position are set before showing, so the popup does not appear
// elsewhere and then jump.
void YqToolBar::popUpBelow(QWidget* popup, QWidget* anchor)
{
    popup->adjustSize();
    popup->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    popup->show();
}
