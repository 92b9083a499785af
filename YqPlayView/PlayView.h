// The grid of layout cells at the centre of the live and playback page, the
// recorder playback page and the view setup page. Its 121 cells live as
// long as the grid; a layout only places, shows and hides them. It opens
// stored views into the cells, fills cells from node lists and double-
// clicked cameras, keeps the selected and the maximised cell, swaps two
// cells with an animation, cycles through views on a timer, passes the
// page's tab, state, mode, notifications and events to its cells and
// reports the channels it shows. GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <IClientUiElement.h>

#include <qd/QdEnums.h>

#include <QFrame>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class CellFillQueue;
class CellSwapAnimation;
class CTreeNodeInfo;
class LayoutItem;
class QLabel;
class QRectF;
class QTimer;
class ViewCarousel;

namespace YQ {
struct _VIDEO_WND_INFO;
}

class YQPLAYVIEW_EXPORT PlayView : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    static constexpr int kCellCount = 121;

    explicit PlayView(QWidget* parent = nullptr);
    ~PlayView() override;

    // A negative layout hides every cell.
    void setLayoutType(__enumQdViewLayoutType layout, __enumQdViewLayoutTypeProperty property);
    std::vector<char*> getSelectedChannelGUIDs();
    YQ::_VIDEO_WND_INFO* getVideoWndInfo(int index);
    int getSelectedWndIndex() const;

    CTreeNodeInfo* viewNode() const { return _viewNode; }
    int layoutType() const { return _layoutType; }
    int layoutTypeProperty() const { return _layoutTypeProperty; }
    bool isViewCarouseling() const;
    void setSyncControl(bool sync) { _syncControl = sync; }

    // The cells, for the pages and the tests that look at one.
    LayoutItem* item(int index) const;
    int numToShow() const { return _numToShow; }
    double scale() const { return _scale; }
    LayoutItem* maxItem() const { return _maxItem; }
    // True while a view is being opened (its cells cleared and filled) or
    // the grid's windows are stopped by unInit. A view of many windows
    // fills its cells over several turns of the event loop; until the
    // last, later cells are still empty.
    bool isOpeningView() const { return _openingView; }
    // Windows a view's opening makes in one turn of the event loop.
    static constexpr int kWindowsPerTurn = 4;

    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void setMode(YQ::ModeType mode) override;
    void init(YQ::TabType tab, YQ::StateType state, void* pParam) override;
    void unInit(void* pParam) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    QMenu* menu() override;

    virtual bool monitoringNotify(const YQ::_NOTIFY_PARAM* notification);

signals:
    void selectedWndIndexChanged(int index);

public slots:
    void setSelectedWndIndex(int index);
    void onItemNewNodeDroped(LayoutItem* theItem);
    void onCarouselTimerTimeout();
    void onItemSwitchLayoutItemRequested(LayoutItem* item1, LayoutItem* item2);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void resetVisible(int count);
    void placeCell(int index, const QRectF& place);
    LayoutItem* cellAt(const QPoint& point) const;
    void setCurrentClickedItem(LayoutItem* cell);
    void showMaxItem(LayoutItem* cell);
    void setCurrentClickedView(CTreeNodeInfo* view);
    void clearCurrentShow();
    void setViewItemNodeToLayoutItem(CTreeNodeInfo* view);
    void fillCell(int position, CTreeNodeInfo* node);
    void completeOpen();
    void endOpen();
    void placeCells();
    void setDoubleClickedChannelNode(CTreeNodeInfo* node);
    void fillCells(const std::vector<CTreeNodeInfo*>& nodes);
    void selectAll(bool checked);
    void toAllCells(const YQ::_NOTIFY_PARAM* notification);
    void toSelectedCell(const YQ::_NOTIFY_PARAM* notification);
    void startViewCarousel(const std::vector<CTreeNodeInfo*>& views);
    void playNextView(int index);
    void stopViewCarousel();
    void notifyChannelsChanged();
    void notifySelectedChannelChanged();

    QLabel* _maskScreen = nullptr;
    std::array<LayoutItem*, kCellCount> _items{};
    LayoutItem* _maxItem = nullptr;
    LayoutItem* _clickedItem = nullptr;
    int _numToShow = 0;
    int _layoutType = -1;
    int _layoutTypeProperty = -1;
    double _scale = 1.0;
    std::vector<__tagQdChannelParam*> _channels;
    CTreeNodeInfo* _viewNode = nullptr;
    bool _syncControl = true;
    std::unique_ptr<ViewCarousel> _carousel;
    std::unique_ptr<CellSwapAnimation> _swap;
    // Opening a view stops the windows of the old one, which may turn the
    // event loop; the carousel's ticks and a second opening wait for it.
    bool _openingView = false;
    // The view items still to be placed and the turn that places them.
    std::unique_ptr<CellFillQueue> _fill;
};
