/*
 * Builds a tile's context menu once, then refreshes it from the tile and reports the chosen entry
 * as a number. The constructor loads the two sprites before createMenu, which cuts icons from
 * them. updateMenu sets the stream, zoom and fisheye marks and runs the enabling and icon passes
 * itself, so one call before showing is enough. A choice changes nothing on the tile here:
 * onTriggered looks the entry up and emits menuActionClicked.
 */
#include "VideoWndMenu.h"

#include "VideoWnd.h"
#include "VideoWndActionType.h"

#include <PlayController.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QAction>

#include <utility>

namespace {

const char* const kSkinFolder = "PlayView";
// Left edges in the sprites, in pixels, as multiples of the 26-pixel cell: 52 is the third cell,
// 78 the fourth.
constexpr int kIndependentPlayX = 0;
constexpr int kSnapshotX = 52;
constexpr int kLocalRecordX = 78;

QIcon skinIcon(const char* file)
{
    return QIcon(yqSkinMgr()->getPixmap(kSkinFolder, file, QSize(), -1, -1));
}

} // namespace

VideoWndMenu::VideoWndMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName("videoWndMenu");
    _normalSprite = yqSkinMgr()->getPixmap(kSkinFolder, "PlayWndToolBar.png", QSize(), -1, -1);
    _activeSprite = yqSkinMgr()->getPixmap(kSkinFolder, "PlayWndToolBar2.png", QSize(), -1, -1);
    createMenu();
    // Entries of the submenus reach this slot too.
    connect(this, &QMenu::triggered, this, &VideoWndMenu::onTriggered);
}

// The entries and submenus belong to their menus through Qt's parent links and go with them.
VideoWndMenu::~VideoWndMenu() = default;

QAction* VideoWndMenu::addCheckable(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    return action;
}

QIcon VideoWndMenu::cellIcon(const QPixmap& sprite, int x) const
{
    // Cells are taken from the sprite's top row; x = 78 copies the pixel columns 78 to 103.
    return QIcon(sprite.copy(x, 0, kCell, kCell));
}

void VideoWndMenu::createMenu()
{
    _independentPlay = addCheckable(this, tr("Independent Play"));
    _independentPlay->setIcon(cellIcon(_normalSprite, kIndependentPlayX));
    _userStop = addCheckable(this, tr("User Start/Stop"));
    // Not checkable, since a snapshot is a single act with no on or off state to show.
    _snapshot = addAction(cellIcon(_normalSprite, kSnapshotX), tr("Snapshot"));
    _localRecord = addCheckable(this, tr("Local Record"));
    _speaker = addCheckable(this, tr("Speaker"));
    _microphone = addCheckable(this, tr("Microphone"));
    _digitalZoom = addCheckable(this, tr("Digital Zoom"));

    _bitStreamMenu = addMenu(QIcon(), tr("Bit stream"));
    _mainStream = addCheckable(_bitStreamMenu, tr("Main stream"));
    _subStream = addCheckable(_bitStreamMenu, tr("Sub stream"));
    _thirdStream = addCheckable(_bitStreamMenu, tr("Third stream"));

    _fisheyeMenu = addMenu(QIcon(), tr("Fisheye mode"));
    _fisheye = addCheckable(_fisheyeMenu, tr("Fisheye"));
    _singleExpansion = addCheckable(_fisheyeMenu, tr("Single screen expansion"));
    _doubleExpansion = addCheckable(_fisheyeMenu, tr("Double screen expansion"));
    _fourExpansion = addCheckable(_fisheyeMenu, tr("Four screen expansion"));
    _panoramicSingleExpansion = addCheckable(_fisheyeMenu, tr("Panoramic single screen expansion"));
    _fisheyeMenu->addSeparator();
    _wallMounted = addCheckable(_fisheyeMenu, tr("Wall mounted"));
}

void VideoWndMenu::updateMenu(VideoWnd* wnd)
{
    if (wnd == nullptr)
        return;
    const int stream = wnd->channelParam().streamType;
    // The entries are in no exclusive action group, so these comparisons keep the marks apart and
    // undo the toggle Qt makes on a click. A type that matches none leaves the three unchecked.
    _mainStream->setChecked(stream == QD_STREAM_MAIN);
    _subStream->setChecked(stream == QD_STREAM_SUB);
    _thirdStream->setChecked(stream == QD_STREAM_THIRD);
    // A stream can be picked on the live page while the user has not stopped the tile; otherwise
    // the three entries stay visible but grey.
    const bool streamsOpen = wnd->tab() == YQ::RealPlayTab && !wnd->isUserStop();
    _mainStream->setEnabled(streamsOpen);
    _subStream->setEnabled(streamsOpen);
    _thirdStream->setEnabled(streamsOpen);

    _digitalZoom->setChecked(wnd->isZoomMode());
    _fisheyeMenu->setEnabled(wnd->isFisheye());
    const int mode = wnd->fisheyeMode();
    // The mode numbers follow the submenu's order from 0 to 4, with 7 for the wall mounting. Mode
    // 3 checks the four screen entry alone; a number outside these, such as 5, checks none.
    _fisheye->setChecked(mode == 0);
    _singleExpansion->setChecked(mode == 1);
    _doubleExpansion->setChecked(mode == 2);
    _fourExpansion->setChecked(mode == 3);
    _panoramicSingleExpansion->setChecked(mode == 4);
    _wallMounted->setChecked(mode == 7);

    updateMenuVisbility(wnd);
    updateMenuIcon(wnd);
}

// Switches entries between enabled and grey; it hides none. On a tab that is neither live nor
// playback the whole menu goes grey and the entries keep their last states, which is why both
// other branches enable the menu again first. The check for search by file has to come last,
// because the playback branch has just enabled independent play.
void VideoWndMenu::updateMenuVisbility(VideoWnd* wnd)
{
    if (wnd == nullptr)
        return;
    if (wnd->tab() == YQ::PlayBackTab) {
        setEnabled(true);
        _independentPlay->setEnabled(true);
        _userStop->setEnabled(false);
        _localRecord->setEnabled(false);
        _speaker->setEnabled(true);
        _microphone->setEnabled(false);
    } else if (wnd->tab() == YQ::RealPlayTab) {
        setEnabled(true);
        _independentPlay->setEnabled(false);
        _userStop->setEnabled(true);
        _localRecord->setEnabled(true);
        _speaker->setEnabled(true);
        _microphone->setEnabled(true);
    } else {
        setEnabled(false);
    }
    // Independent play has no time line of its own on the recorder page.
    if (yqPlayController(wnd->view())->playbackMode() == QD_SEARCH_MODE_BY_FILE)
        _independentPlay->setEnabled(false);
}

void VideoWndMenu::updateMenuIcon(VideoWnd* wnd)
{
    if (wnd == nullptr)
        return;
    // This icon shows what a click would do, start when stopped, while the three below show the
    // present state.
    _userStop->setIcon(skinIcon(wnd->isUserStop() ? "user-start.png" : "user-stop.png"));
    _localRecord->setIcon(cellIcon(wnd->isLocalRecording() ? _activeSprite : _normalSprite, kLocalRecordX));
    _speaker->setIcon(skinIcon(wnd->isSpeakerOpen() ? "speaker-high.png" : "speaker-close.png"));
    _microphone->setIcon(skinIcon(wnd->isMicrophoneOpen() ? "microphone-open.png" : "microphone-close.png"));
}

void VideoWndMenu::onTriggered(QAction* ac)
{
    if (ac == nullptr)
        return;
    // Pairs each entry with its number from VideoWndActionType; a new entry needs a row here or
    // its choice goes unreported. Entries are matched by pointer, so translated texts do not
    // matter.
    const std::pair<QAction*, int> entries[] = {
        {_digitalZoom, DigitalZoomAction},
        {_independentPlay, IndependentPlayAction},
        {_snapshot, SnapshotAction},
        {_mainStream, MainStreamAction},
        {_subStream, SubStreamAction},
        {_thirdStream, ThirdStreamAction},
        {_userStop, UserStopAction},
        {_localRecord, LocalRecordAction},
        {_speaker, SpeakerAction},
        {_microphone, MicrophoneAction},
        {_fisheye, FisheyeAction},
        {_singleExpansion, SingleExpansionAction},
        {_doubleExpansion, DoubleExpansionAction},
        {_fourExpansion, FourExpansionAction},
        {_panoramicSingleExpansion, PanoramicSingleExpansionAction},
        {_wallMounted, WallMountedAction},
    };
    for (const auto& entry : entries) {
        if (entry.first == ac) {
            // Choosing the third stream, for example, emits 11 with a null parameter.
            emit menuActionClicked(entry.second, nullptr);
            return;
        }
    }
}
