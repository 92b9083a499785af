// The cell window of a camera carousel (view-item kind 5): one inner video
// tile that plays the entries one after another, each for its dwell time,
// in normal state of the real-time tab; elsewhere a short text.
//
// Entries: the window points at its view item record's array, which the
// record owns, or at an array it made from the setting dialog, which it
// owns until it hands it to a view item record (view editing). It never
// frees an array a record holds.
#pragma once

#include "IChild.h"
#include "YqPlayViewGlobal.h"

#include <AutoHideSupportWidget.h>

#include <qd/QdRecords.h>

#include <functional>
#include <memory>

class LoopPlayWndMenu;
class LoopPlayWndSettingDlg;
class QLabel;
class QTimer;
class VideoWnd;

class YQPLAYVIEW_EXPORT LoopPlayWnd : public AutoHideSupportWidget, public IChild
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    enum InfoType {
        InfoNoCamera = 0,     // no entries
        InfoRealModeOnly = 1, // view editing or another tab
        InfoTile = 2,
    };

    // A dwell time below 1 second counts as this.
    static constexpr int kDefaultDwellSeconds = 10;

    // Period of the rotation timer in milliseconds (1000); tests stretch it
    // and step the rotation themselves.
    static void setTickInterval(int ms);

    explicit LoopPlayWnd(QWidget* parent = nullptr);
    ~LoopPlayWnd() override;

    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    void setPos(int x, int y, int w, int h) override;
    void setShow(bool show) override;
    void safeDelete() override;
    void setClicked(bool clicked) override;
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override;
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override;
    bool createNewWhenStateChanged(YQ::StateType state) override;
    bool createNewWhenTabChanged(YQ::TabType tab) override;
    QWidget* createPropertyWidget() override;
    int type() override;
    void setScale(double scale) override;
    QMenu* menu() override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    // Runs the setting dialog over the window's entries; on OK the dialog's
    // list becomes the window's. True when accepted.
    bool showSettingDlgToSet();

    void startCarousel();
    void stopCarousel();
    void autoStart();
    void play(int index);

    const __tagQdCarouselItem* carouselItems() const { return _carouselItems; }
    int itemCount() const { return _itemCount; }
    int currentIndex() const { return _currentIndex; }
    int elapsedSeconds() const { return _elapsedSeconds; }
    bool isPaused() const { return _paused; }
    bool isTurning() const;
    InfoType infoType() const { return _infoType; }
    VideoWnd* tile() const { return _tile; }
    QLabel* infoLabel() const { return _infoLabel; }
    LoopPlayWndMenu* loopMenu() const { return _menu; }
    QTimer* timer() const { return _timer; }

public slots:
    void onTimerTimeout();
    void onToolBarBtnClicked(int btn);
    void onMenuAboutToShow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasEntries() const;
    bool getCarouselInfo();
    // The record the entries are read from again before they are used:
    // the init node's view item, or the view item the window's own array
    // went to; null while the window keeps its dialog's entries (a dropped
    // carousel node).
    QD_VIEW_ITEM_RECORD* entrySource() const;
    void reloadEntries();
    // An index left outside a reloaded list goes to entry 0.
    void bringIndexIntoList();
    int dwellOf(int index) const;
    void takeDialogEntries(const std::vector<__tagQdCarouselItem>& entries);
    __tagQdCarouselItem* arrayForRecord(__tagQdCarouselItem* held);
    void updateInfoType();
    void showInfoType(InfoType type);
    void startTimer();

    __tagQdCarouselItem* _carouselItems = nullptr;
    int _itemCount = -1;
    int _currentIndex = -1;
    int _elapsedSeconds = 0;
    QTimer* _timer = nullptr;
    VideoWnd* _tile = nullptr;
    LoopPlayWndMenu* _menu = nullptr;
    QLabel* _infoLabel = nullptr;
    bool _paused = false;
    // The array made from the dialog while no record holds it.
    std::unique_ptr<__tagQdCarouselItem[]> _ownItems;
    bool _handedToViewItem = false;
    // The dialog's last list (maybe empty) has reached no record yet.
    bool _dialogEntriesPending = false;
    bool _stopping = false;
    bool _inDialog = false;
    bool _deletePending = false;
    InfoType _infoType = InfoRealModeOnly;
};
