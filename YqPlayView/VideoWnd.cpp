#include "VideoWnd.h"

#include <cstring>

VideoWnd::VideoWnd(bool, QWidget* parent)
    : AutoHideSupportWidget(parent)
{
    std::memset(_deviceParams, 0, sizeof(_deviceParams));
    std::memset(&_channelParam, 0, sizeof(_channelParam));
    std::memset(&_playBackParam, 0, sizeof(_playBackParam));
    _videoWndInfo.channelGuid = _channelParam.guid;
}

VideoWnd::~VideoWnd() = default;

void VideoWnd::preSetTab() {}
void VideoWnd::setTab(YQ::TabType tab) { IChild::setTab(tab); }
void VideoWnd::setState(YQ::StateType state) { IChild::setState(state); }
void VideoWnd::init(YQ::TabType tab, YQ::StateType state, void* view)
{
    IChild::setTab(tab);
    IChild::setState(state);
    _view = static_cast<QObject*>(view);
}
void VideoWnd::unInit(void*) { _view = nullptr; }
void VideoWnd::setNotify(const YQ::_NOTIFY_PARAM*) {}
void VideoWnd::setEvent(const QD_EVENT_INFO*, int, int) {}
QMenu* VideoWnd::menu() { return nullptr; }
void VideoWnd::setClicked(bool clicked) { IChild::setClicked(clicked); }
void VideoWnd::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) { IChild::setNode(initNode, viewItemNode); }
bool VideoWnd::canDrop(CTreeNodeInfo* node) { return IChild::canDrop(node); }
bool VideoWnd::canDragMove() { return true; }
bool VideoWnd::createNewWhenStateChanged(YQ::StateType) { return false; }
bool VideoWnd::createNewWhenTabChanged(YQ::TabType) { return false; }
QWidget* VideoWnd::createPropertyWidget() { return IChild::createPropertyWidget(); }
YQ::_VIDEO_WND_INFO* VideoWnd::info() { return &_videoWndInfo; }
void VideoWnd::setScale(double scale) { IChild::setScale(scale); }
void VideoWnd::setMax(bool max) { IChild::setMax(max); }
void VideoWnd::setPos(int x, int y, int w, int h) { setGeometry(x, y, w, h); }
void VideoWnd::setShow(bool show) { setVisible(show); }
void VideoWnd::safeDelete()
{
    hide();
    deleteLater();
}
int VideoWnd::type() { return 1; }
void VideoWnd::updateViewItemNode(CTreeNodeInfo*, const YQ::_NOTIFY_PARAM*) {}

void VideoWnd::setVideoWndType(VideoWndType type) { _videoWndType = type; }
void VideoWnd::setDefaultBitStream(__enumQdStreamType type) { _defaultStreamType = type; }
void VideoWnd::setRequestedStreamType(int) {}

void VideoWnd::startRealPlay(char*, __enumQdStreamType) {}
void VideoWnd::startPlayBack(char*, unsigned int) {}
void VideoWnd::autoStart() {}
void VideoWnd::autoStop() {}
void VideoWnd::stopAll(bool) {}
bool VideoWnd::canStopNow() const { return true; }
bool VideoWnd::isAllStop() const { return true; }
void VideoWnd::connectDevice() {}
void VideoWnd::reconnect() {}
void VideoWnd::showInfoText(InfoType) {}
void VideoWnd::autoUpdate() {}

void VideoWnd::playControl(YQ::PlayControlType) {}
void VideoWnd::pause() {}
void VideoWnd::resume() {}
void VideoWnd::nextFrame() {}
void VideoWnd::speedTo(YQ::PlaySpeed) {}
void VideoWnd::positionTo(unsigned int) {}
void VideoWnd::synchronizePlay() {}
void VideoWnd::setPlayBackStartTime(unsigned int) {}
void VideoWnd::enterIndependentPlay() {}
void VideoWnd::quitIndependentPlay() {}

void VideoWnd::startLocalRecord() {}
void VideoWnd::stopLocalRecord(int) {}
void VideoWnd::snapshot() {}

void VideoWnd::openSpeaker() {}
void VideoWnd::closeSpeaker() {}
void VideoWnd::openMicrophone() {}
void VideoWnd::closeMicrophone() {}
void VideoWnd::ptzControl(const QD_PTZ_PARAM*) {}
void VideoWnd::getAlarmInfo(char*) {}
void VideoWnd::getRecordStatus(char*) {}
void VideoWnd::calcBitRate(QString&) {}
void VideoWnd::refreshWindow() {}

void VideoWnd::enterUserStop() {}
void VideoWnd::quitUserStop() {}
bool VideoWnd::canAcceptNotify(const YQ::_NOTIFY_PARAM*) const { return false; }
void VideoWnd::updateTitleBar() {}

void VideoWnd::setDisplayRect(double, const QPoint&) {}
void VideoWnd::setStreach(bool) {}
void VideoWnd::fisheyePtzControl(const QD_PTZ_PARAM*) {}
bool VideoWnd::isFisheye() const { return false; }
int VideoWnd::playWidgetW() const { return 0; }
int VideoWnd::playWidgetH() const { return 0; }
void VideoWnd::adjustPos() {}

QString VideoWnd::channelName() const { return QString(); }
void VideoWnd::setStreamSwitchPause(std::function<void()>) {}

void VideoWnd::onControlButtonClicked(int, int) {}
void VideoWnd::onZoomButtonClicked(int, int) {}
void VideoWnd::onPlayRectChanged(double, double, double) {}
void VideoWnd::onToolBarIsHided(bool) {}
void VideoWnd::onToolBarBtnClicked(int, void*) {}
void VideoWnd::onTimeLineDateTimeChanged(const QDateTime&, bool) {}
void VideoWnd::onTimeLineDragMoved() {}
void VideoWnd::onTimeLineDragMovingStop() {}
void VideoWnd::onTimeLineCalendarAboutToShow() {}
void VideoWnd::onTimeLineCalendarHaveBeenHidden() {}
void VideoWnd::onMenuAboutToShow() {}
void VideoWnd::onMenuAboutToHide() {}
void VideoWnd::onHeartbeatTimeout() {}
void VideoWnd::onReconnectTimeout() {}
void VideoWnd::onPlayControlTypeChanged(YQ::PlayControlType) {}
void VideoWnd::onConnectDeviceFinished() {}
void VideoWnd::onStreamEventReceived(int) {}

void VideoWnd::mousePressEvent(QMouseEvent* event) { AutoHideSupportWidget::mousePressEvent(event); }
void VideoWnd::mouseReleaseEvent(QMouseEvent* event) { AutoHideSupportWidget::mouseReleaseEvent(event); }
void VideoWnd::mouseMoveEvent(QMouseEvent* event) { AutoHideSupportWidget::mouseMoveEvent(event); }
void VideoWnd::wheelEvent(QWheelEvent* event) { AutoHideSupportWidget::wheelEvent(event); }
void VideoWnd::resizeEvent(QResizeEvent* event) { AutoHideSupportWidget::resizeEvent(event); }
