/*
 * Lays a channel's time line across a strip with two buttons over it, and turns left releases on
 * them into action numbers. The buttons' clicked signals stay unconnected: the bar filters their
 * events itself and emits toolBarBtnClicked. The forward icon is read from the time line's control
 * state when updateBtnIcon runs, so the bar's user has to call that after the state changes.
 */
#include "VideoWndMacToolBar.h"

#include "VideoWndActionType.h"

#include <SimpleTimeLine.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const char* const kSkinFolder = "PlayView";
constexpr int kForwardCell = 0;
constexpr int kNextFrameCell = 1;

QIcon spriteIcon(int cell)
{
    const QSize size(VideoWndMacToolBar::kButtonSize, VideoWndMacToolBar::kButtonSize);
    return QIcon(yqSkinMgr()->getPixmap(kSkinFolder, "play-right.png", size, cell, 0));
}

} // namespace

VideoWndMacToolBar::VideoWndMacToolBar(QWidget* parent) : QWidget(parent)
{
    // Made without a parent; adding it to the grid below hands it to the bar, which then deletes
    // it.
    _timeLine = new SimpleTimeLine(nullptr);
    _timeLine->setFixedHeight(kTimeLineHeight);
    _nextFrameBtn = newButton(kNextFrameCell, tr("Next frame"));
    _forwardBtn = newButton(kForwardCell, tr("Forward"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->addWidget(_timeLine, 0, 0, 1, 2);
    // Both buttons share the time line's row and meet at the border of its two columns: 24 pixels,
    // a gap of 10, then 24 again.
    grid->addWidget(_forwardBtn, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    grid->addWidget(_nextFrameBtn, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
    // The time line joined the bar last; the buttons lie over it.
    _forwardBtn->raise();
    _nextFrameBtn->raise();
}

VideoWndMacToolBar::~VideoWndMacToolBar() = default;

QPushButton* VideoWndMacToolBar::newButton(int cell, const QString& toolTip)
{
    auto* button = new QPushButton(this);
    button->setProperty("buttonType", "typeToolBtn");
    button->setIconSize(QSize(kButtonSize, kButtonSize));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIcon(spriteIcon(cell));
    button->setToolTip(toolTip);
    button->installEventFilter(this);
    return button;
}

void VideoWndMacToolBar::setChannelGuid(const QByteArray& guid)
{
    // Stored before the call, so that the pointer passed on lies in the bar's own copy and not in
    // the caller's array.
    _channelGuid = guid;
    _timeLine->setChannelGUID(_channelGuid.constData());
}

void VideoWndMacToolBar::updateBtnIcon(VideoWnd*)
{
    // Stopped, paused and backward play offer forward; a control type not listed leaves the icon
    // as it was.
    switch (_timeLine->playControlType()) {
    case TimeLine::ControlStop:
    case TimeLine::ControlPause:
    case TimeLine::ControlPlayBackward:
        _forwardBtn->setIcon(spriteIcon(kForwardCell));
        return;
    case TimeLine::ControlPlayForward:
        _forwardBtn->setIcon(QIcon(yqSkinMgr()->getPixmap(kSkinFolder, "stop.png", QSize(), -1, -1)));
        return;
    default:
        return;
    }
}

bool VideoWndMacToolBar::eventFilter(QObject* obj, QEvent* event)
{
    // Swallowed before the button sees it; the release that follows is a separate event and is
    // still reported.
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (obj == _nextFrameBtn)
            emit toolBarBtnClicked(NextFrameAction, nullptr);
        else if (obj == _forwardBtn)
            emit toolBarBtnClicked(ForwardAction, nullptr);
    }
    // The release goes on to the button, which needs it to spring back up.
    return QWidget::eventFilter(obj, event);
}
