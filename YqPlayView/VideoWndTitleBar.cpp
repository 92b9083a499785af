#include "VideoWndTitleBar.h"

#include "VideoWnd.h"
#include "VideoWndPlayWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

const char* const kStoppedStyle = "QLabel{background:transparent;color:rgb(255,255,0);}";
const char* const kPlayingStyle = "QLabel{background:transparent;color:rgb(0,255,0);}";

} // namespace

VideoWndTitleBar::VideoWndTitleBar(int height, QWidget* parent) : QWidget(parent)
{
    create();
    _refreshTimer = new QTimer(this);
    connect(_refreshTimer, &QTimer::timeout, this, &VideoWndTitleBar::onTimerRefreshTitle);
    setFixedHeight(height);
    setAutoFillBackground(true);
    setObjectName("videoWndTitleBar");
}

VideoWndTitleBar::~VideoWndTitleBar() = default;

void VideoWndTitleBar::create()
{
    _nameLabel = new QLabel(this);
    // Channel names come from the server: text, never markup.
    _nameLabel->setTextFormat(Qt::PlainText);
    _rateLabel = new QLabel(this);
    _stateLabel = new QLabel(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(_nameLabel);
    row->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addWidget(_rateLabel);
    row->addStretch();
    row->addWidget(_stateLabel);
}

void VideoWndTitleBar::updateTitleBar(VideoWnd* wnd)
{
    if (wnd == nullptr)
        return;
    const QString name = wnd->channelName();
    _nameLabel->setText(wnd->videoWndType() == VideoWnd::CarouselTile ? tr("Carousel -") + name : name);
    if (!wnd->isPlaying()) {
        _stateLabel->setStyleSheet(kStoppedStyle);
        _stateLabel->setText(wnd->isUserStop() ? tr("User stop") : tr("No play"));
        _refreshTimer->stop();
        _rateLabel->clear();
        return;
    }
    _stateLabel->setStyleSheet(kPlayingStyle);
    if (wnd->playType() == YQ::RealPlay)
        _stateLabel->setText(tr("Real"));
    else
        _stateLabel->setText(wnd->isIndependentPlay() ? tr("Independent") : tr("Playback"));
    if (!_refreshTimer->isActive())
        _refreshTimer->start(kRefreshMs);
}

void VideoWndTitleBar::onTimerRefreshTitle()
{
    auto* wnd = qobject_cast<VideoWnd*>(parentWidget());
    if (wnd == nullptr)
        return;
    QString rate;
    wnd->calcBitRate(rate);
    _rateLabel->setText(rate);
    if (!wnd->isPlaying())
        return;
    // A text left from the start of a playback goes once positions come.
    if (wnd->playType() == YQ::PlayBack && !wnd->isNoData() && !wnd->infoLabel()->isHidden()) {
        wnd->infoLabel()->hide();
        wnd->playWidget()->show();
    }
    wnd->refreshWindow();
}

QString VideoWndTitleBar::nameText() const
{
    return _nameLabel->text();
}

QString VideoWndTitleBar::stateText() const
{
    return _stateLabel->text();
}

QString VideoWndTitleBar::rateText() const
{
    return _rateLabel->text();
}

bool VideoWndTitleBar::isRefreshing() const
{
    return _refreshTimer->isActive();
}
