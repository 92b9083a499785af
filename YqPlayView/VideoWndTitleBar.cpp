#include "VideoWndTitleBar.h"

#include <ElidedLabel.h>

#include "StyleSheetSetter.h"
#include "VideoWnd.h"
#include "VideoWndPlayWidget.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QTimer>

namespace {

const char* const kSkinFolder = "PlayView";
const char* const kStoppedStyle = "QLabel{background:transparent;color:rgb(255,255,0);}";
const char* const kPlayingStyle = "QLabel{background:transparent;color:rgb(0,255,0);}";
const char* const kServerRecordStyle = "QLabel{background:transparent;color:rgb(255,0,0);}";

// The normal and the selected movie of each animated mark, in mark order.
const char* const kMovieFiles[][2] = {
    {"localRecording.gif", "localRecording.gif"},
    {"microphone.gif", "microphone-blue.gif"},
    {"speaker.gif", "speaker-blue.gif"},
    {"alarming.gif", "alarming-blue.gif"},
};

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

VideoWndTitleBar::~VideoWndTitleBar()
{
    // The labels outlive the movies by a moment: let none point at them.
    for (int mark = LocalRecordingMark; mark < MarkCount; ++mark)
        markLabel(static_cast<Mark>(mark))->setMovie(nullptr);
}

QLabel* VideoWndTitleBar::newMark(const QString& toolTip)
{
    auto* label = new QLabel(this);
    label->setToolTip(toolTip);
    label->hide();
    return label;
}

void VideoWndTitleBar::create()
{
    // Channel names come from the server: text, never markup. A name too
    // long for the tile is cut, never the state word beside it.
    _nameLabel = new ElidedLabel(this);
    _timeLabel = new QLabel(this);
    _rateLabel = new QLabel(this);
    // A narrow tile gives up the time and the data rate before the state
    // (fitTexts shows them whole or not at all).
    _timeLabel->setMinimumWidth(1);
    _rateLabel->setMinimumWidth(1);
    _serverRecordLabel = newMark(tr("Server recording"));
    _serverRecordLabel->setText(tr("Record"));
    _serverRecordLabel->setStyleSheet(kServerRecordStyle);

    _localRecordLabel = newMark(tr("Local recording"));
    _microphoneLabel = newMark(tr("Microphone open"));
    _speakerLabel = newMark(tr("Voice open"));
    _alarmLabel = newMark(tr("Alarm"));

    _stateLabel = new QLabel(this);
    _stateLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(_nameLabel);
    row->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addWidget(_timeLabel);
    row->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addWidget(_rateLabel);
    row->addStretch();
    row->addWidget(_serverRecordLabel);
    row->addWidget(_localRecordLabel);
    row->addWidget(_microphoneLabel);
    row->addWidget(_speakerLabel);
    row->addWidget(_alarmLabel);
    row->addWidget(_stateLabel);
}

void VideoWndTitleBar::setRightRoom(int pixels)
{
    if (layout() != nullptr)
        layout()->setContentsMargins(0, 0, pixels, 0);
    fitTexts();
}

// Everything does not fit a narrow tile: the name is cut (whole in its
// tip), the marks and the state word stay whole, and the time and the data
// rate show whole or not at all, the rate giving way after the time.
void VideoWndTitleBar::fitTexts()
{
    auto* row = qobject_cast<QBoxLayout*>(layout());
    if (row == nullptr)
        return;
    const int spacing = row->spacing();
    const QMargins margins = row->contentsMargins();
    int room = width() - margins.left() - margins.right() - _nameLabel->sizeHint().width();
    const QLabel* const kept[] = {_serverRecordLabel, _localRecordLabel, _microphoneLabel,
                                  _speakerLabel,      _alarmLabel,       _stateLabel};
    for (const QLabel* label : kept) {
        if (!label->isHidden())
            room -= label->sizeHint().width() + spacing;
    }
    // A text with its 5 pixel spacer before it and the spacings around that.
    auto needed = [spacing](const QLabel* label) {
        return label->text().isEmpty() ? 0 : label->sizeHint().width() + 5 + 2 * spacing;
    };
    const bool time = needed(_timeLabel) <= room;
    if (time)
        room -= needed(_timeLabel);
    const bool rate = needed(_rateLabel) <= room;
    if (_timeLabel->isHidden() == time)
        _timeLabel->setVisible(time);
    if (_rateLabel->isHidden() == rate)
        _rateLabel->setVisible(rate);
}

QMovie* VideoWndTitleBar::markMovie(Mark mark, bool selected)
{
    const int index = 2 * (mark - LocalRecordingMark) + (selected ? 1 : 0);
    if (!_movies[index])
        _movies[index].reset(yqSkinMgr()->getMovie(kSkinFolder, kMovieFiles[index / 2][index % 2]));
    return _movies[index].get();
}

void VideoWndTitleBar::showMark(Mark mark, bool show, bool isSelected)
{
    QLabel* label = markLabel(mark);
    if (label->movie() != nullptr)
        label->movie()->stop();
    if (!show) {
        label->hide();
        return;
    }
    QMovie* movie = markMovie(mark, isSelected);
    label->setMovie(movie);
    movie->start();
    label->show();
}

void VideoWndTitleBar::updateTitleBar(VideoWnd* wnd)
{
    if (wnd == nullptr)
        return;
    // The style sheet's colours arrive with the polish; a tile may update
    // its bar before it is first shown.
    ensurePolished();
    const QString name = wnd->channelName();
    _nameLabel->setFullText(wnd->videoWndType() == VideoWnd::CarouselTile ? tr("Carousel -") + name : name);

    if (!wnd->isPlaying()) {
        setStyleSheetWhenChanged(_stateLabel, kStoppedStyle);
        _stateLabel->setText(wnd->isUserStop() ? tr("User stop") : tr("No play"));
        _refreshTimer->stop();
        _timeLabel->clear();
        _rateLabel->clear();
    } else {
        setStyleSheetWhenChanged(_stateLabel, kPlayingStyle);
        if (wnd->playType() == YQ::RealPlay) {
            _stateLabel->setText(tr("Real"));
            _timeLabel->clear();
        } else {
            _stateLabel->setText(wnd->isIndependentPlay() ? tr("Independent") : tr("Playback"));
        }
        if (!_refreshTimer->isActive())
            _refreshTimer->start(kRefreshMs);
    }

    const bool marks = wnd->state() != YQ::SettingState;
    const bool live = marks && wnd->playType() == YQ::RealPlay;
    const bool selected = wnd->isClicked();
    _serverRecordLabel->setVisible(live && wnd->isServerRecording());
    showMark(LocalRecordingMark, live && wnd->isLocalRecording(), selected);
    showMark(MicrophoneMark, live && wnd->isMicrophoneOpen(), selected);
    showMark(SpeakerMark, marks && wnd->isSpeakerOpen(), selected);
    showMark(AlarmMark, live && wnd->isAlarm(), selected);

    QColor background = _titleBkColor;
    if (wnd->isUserStop())
        background = _userStopTitleBkColor;
    else if (wnd->isIndependentPlay())
        background = _independentTitleBkColor;
    else if (selected)
        background = _selectedTitleBkColor;
    QPalette look = palette();
    look.setColor(QPalette::Window, background);
    setPalette(look);
    fitTexts();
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
    if (wnd->playType() == YQ::PlayBack) {
        // 0 until the first position comes: no time yet, not 1970.
        const QDateTime played = QDateTime::fromSecsSinceEpoch(wnd->playBackPlayingTime());
        if (wnd->playBackPlayingTime() > 0 && played.isValid())
            _timeLabel->setText(played.toString("- yyyy/MM/dd HH:mm:ss"));
        // A text left from the start of a playback goes once positions come.
        if (!wnd->isNoData() && !wnd->infoLabel()->isHidden()) {
            wnd->infoLabel()->hide();
            wnd->playWidget()->show();
        }
    }
    fitTexts();
    wnd->refreshWindow();
}

QString VideoWndTitleBar::nameText() const
{
    return _nameLabel->fullText();
}

QString VideoWndTitleBar::timeText() const
{
    return _timeLabel->text();
}

QString VideoWndTitleBar::stateText() const
{
    return _stateLabel->text();
}

QString VideoWndTitleBar::stateStyle() const
{
    return _stateLabel->styleSheet();
}

QString VideoWndTitleBar::rateText() const
{
    return _rateLabel->text();
}

bool VideoWndTitleBar::isRefreshing() const
{
    return _refreshTimer->isActive();
}

QLabel* VideoWndTitleBar::markLabel(Mark mark) const
{
    switch (mark) {
    case ServerRecordingMark:
        return _serverRecordLabel;
    case LocalRecordingMark:
        return _localRecordLabel;
    case MicrophoneMark:
        return _microphoneLabel;
    case SpeakerMark:
        return _speakerLabel;
    case AlarmMark:
        return _alarmLabel;
    default:
        return nullptr;
    }
}
