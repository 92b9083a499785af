// The tool bar along the top of the main window. It holds the page buttons,
// the live and playback controls, the e-map edit buttons and the page
// shortcuts, and shows the groups that fit the current workspace. Every
// click becomes a notification through its own IClientUiElement::notify;
// nothing is called across libraries. GUI thread only.
#pragma once

#include "YqToolBarGlobal.h"

#include <IClientUiElement.h>

#include <QWidget>

class CalendarPicker;
class PtzPanel;
class QAbstractButton;
class QButtonGroup;
class QDateTime;
class QHBoxLayout;
class QToolButton;

namespace YQ {
struct _PageData;
}

class YQTOOLBAR_EXPORT YqToolBar : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit YqToolBar(QWidget* parent = nullptr);
    ~YqToolBar() override;

    // Checks the page button at index (0 live view, 1 playback, 2 e-map,
    // 3 device management); an index outside them changes nothing.
    void selectIndex(int index);

    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    // 29 the new current workspace, 30 the clicked tile's scale is 1,
    // 31 the tile scale shown here is stale. Null data is ignored.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

private:
    enum class ButtonKind { Tool, Check, Icon };

    QWidget* addGroup(QHBoxLayout* bar, const char* name);
    QToolButton* addButton(QWidget* group, const char* name, const QString& text, const char* icon,
                           ButtonKind kind);
    void buildPageGroup(QHBoxLayout* bar);
    void buildLiveGroup(QHBoxLayout* bar);
    void buildPlaybackGroup(QHBoxLayout* bar);
    void buildMapGroup(QHBoxLayout* bar);
    void buildToolsGroup(QHBoxLayout* bar);
    void addCommandButton(QWidget* group, const char* name, const QString& text, const char* icon,
                          YQ::ToolBarCommand command, ButtonKind kind = ButtonKind::Tool);

    void sendCommand(YQ::ToolBarCommand command, int layout = 0, int value = 0, QDateTime* argument = nullptr);
    void sendLayout(int layout);
    void sendInt(YQ::NotifyType type, int value);
    void onPageButtonClicked(int tab);
    void onPtzButtonClicked();
    void onGoToTimeClicked();
    void onPtzRequested(int kind, int command);

    void showPageData(const YQ::_PageData& page);
    void checkPageButton();
    void updateGroups();
    void clearScale();
    void hidePopups();
    void popUpBelow(QWidget* popup, QWidget* anchor);

    // What the bar knows of the current workspace: its page type, its
    // playback flag, and the bar's own tab when the workspace is empty.
    int _pageType = 0;
    int _tabKind = 0;

    QButtonGroup* _pageButtons = nullptr;
    QButtonGroup* _scaleButtons = nullptr;
    QWidget* _liveGroup = nullptr;
    QWidget* _playbackGroup = nullptr;
    QWidget* _mapGroup = nullptr;
    QToolButton* _ptzButton = nullptr;
    QToolButton* _exportButton = nullptr;
    QToolButton* _selectAllButton = nullptr;
    QToolButton* _goToTimeButton = nullptr;
    PtzPanel* _ptzPanel = nullptr;
    CalendarPicker* _timePicker = nullptr;
};
