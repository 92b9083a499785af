// A tile's context menu. Checks, enabled states and icons are read afresh
// from the tile on every showing; a chosen entry is reported as the action
// type the tile carries out.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QMenu>
#include <QPixmap>

class QAction;
class VideoWnd;

class YQPLAYVIEW_EXPORT VideoWndMenu : public QMenu
{
    Q_OBJECT

public:
    // Width and height of a cell of the menu's two sprites.
    static constexpr int kCell = 26;

    explicit VideoWndMenu(QWidget* parent);
    ~VideoWndMenu() override;

    void updateMenu(VideoWnd* wnd);
    void updateMenuVisbility(VideoWnd* wnd);
    void updateMenuIcon(VideoWnd* wnd);

    // The entries, for the tile's tests and the main window's full-screen
    // menu.
    QAction* independentPlayAction() const { return _independentPlay; }
    QAction* userStopAction() const { return _userStop; }
    QAction* snapshotAction() const { return _snapshot; }
    QAction* localRecordAction() const { return _localRecord; }
    QAction* speakerAction() const { return _speaker; }
    QAction* microphoneAction() const { return _microphone; }
    QAction* digitalZoomAction() const { return _digitalZoom; }
    QMenu* bitStreamMenu() const { return _bitStreamMenu; }
    QAction* mainStreamAction() const { return _mainStream; }
    QAction* subStreamAction() const { return _subStream; }
    QAction* thirdStreamAction() const { return _thirdStream; }
    QMenu* fisheyeMenu() const { return _fisheyeMenu; }
    QAction* fisheyeAction() const { return _fisheye; }
    QAction* singleExpansionAction() const { return _singleExpansion; }
    QAction* doubleExpansionAction() const { return _doubleExpansion; }
    QAction* fourExpansionAction() const { return _fourExpansion; }
    QAction* panoramicSingleExpansionAction() const { return _panoramicSingleExpansion; }
    QAction* wallMountedAction() const { return _wallMounted; }

signals:
    void menuActionClicked(int actionType, void* param);

public slots:
    void onTriggered(QAction* ac);

private:
    void createMenu();
    QAction* addCheckable(QMenu* menu, const QString& text);
    QIcon cellIcon(const QPixmap& sprite, int x) const;

    QAction* _independentPlay = nullptr;
    QAction* _userStop = nullptr;
    QAction* _snapshot = nullptr;
    QAction* _localRecord = nullptr;
    QAction* _speaker = nullptr;
    QAction* _microphone = nullptr;
    QAction* _digitalZoom = nullptr;
    QMenu* _bitStreamMenu = nullptr;
    QAction* _mainStream = nullptr;
    QAction* _subStream = nullptr;
    QAction* _thirdStream = nullptr;
    QMenu* _fisheyeMenu = nullptr;
    QAction* _fisheye = nullptr;
    QAction* _singleExpansion = nullptr;
    QAction* _doubleExpansion = nullptr;
    QAction* _fourExpansion = nullptr;
    QAction* _panoramicSingleExpansion = nullptr;
    QAction* _wallMounted = nullptr;
    QPixmap _normalSprite;
    QPixmap _activeSprite;
};
