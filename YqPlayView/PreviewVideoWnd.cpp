#include "PreviewVideoWnd.h"

#include "VideoWnd.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <string>

PreviewVideoWnd::PreviewVideoWnd(QWidget* parent) : QFrame(parent)
{
    m_titleLabel = new QLabel(this);
    m_titleLabel->setStyleSheet("QLabel{border:none;}");
    // Camera names come from the server: never read as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);

    m_closeBtn = new QPushButton(this);
    m_closeBtn->setFixedSize(20, 20);
    m_closeBtn->setProperty("buttonType", "typeToolBtn");
    m_closeBtn->setIcon(QIcon(yqSkinMgr()->getPixmap("PlayView", "closebtn.png", QSize(), -1, -1)));
    connect(m_closeBtn, &QPushButton::clicked, this, &PreviewVideoWnd::onCloseBtnClicked);

    m_titleRow = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_closeBtn);
    m_titleRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleRow->hide();
    m_titleRow->installEventFilter(this);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setFixedSize(350, 10);

    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &PreviewVideoWnd::onTimerUpdateProgress);

    // Under X a native window dies with the window it was made in, while Qt
    // keeps its number, and the map page makes the frame a window of its own
    // after construction. The tile makes its native surface without a parent
    // and joins the frame without making it native: a frame without a native
    // window of its own hands the tile's window over intact when it becomes a
    // window. The tile itself stays native: the frame makes itself native
    // when shown, and a native window made under an alien tile would cover
    // the surface.
    m_tile = new VideoWnd(false, nullptr);
    m_tile->setAttribute(Qt::WA_NativeWindow);
    m_tile->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_tile->setVideoWndType(VideoWnd::PreviewTile);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleRow);
    layout->addWidget(m_tile);
    layout->addWidget(m_progressBar);

    setFixedSize(320, 260);
    setStyleSheet("QFrame{border-color:rgb(84,92,95);border-width:1px;border-style:outset;}");
}

PreviewVideoWnd::~PreviewVideoWnd()
{
    // The tile, a child, goes after this; its stream must end first.
    stopPreview();
}

void PreviewVideoWnd::showEvent(QShowEvent* event)
{
    // A native window under a moved widget without one stays where it was:
    // a frame shown inside another widget takes a native window of its own,
    // which carries the tile's surface when the frame is dragged.
    if (!isWindow())
        winId();
    QFrame::showEvent(event);
}

void PreviewVideoWnd::enableTitle(bool enable)
{
    m_titleRow->setVisible(enable);
}

void PreviewVideoWnd::setTitleText(const QString& text)
{
    m_titleLabel->setText(text);
}

void PreviewVideoWnd::startPreview(char* channelGuid, __enumQdStreamType type)
{
    m_progressBar->hide();
    // A connect under way would open its stream for whatever tab is set by
    // then: leave the tile untouched until it is done.
    if (!m_tile->canStopNow())
        return;
    m_tile->setTab(YQ::RealPlayTab);
    stopPreview();
    m_tile->startRealPlay(channelGuid, type);
}

bool PreviewVideoWnd::isPlayablePiece(const __tagQdRecordElementParam& piece)
{
    return piece.StartTime != 0 && piece.StopTime != 0 && piece.StopTime >= piece.StartTime;
}

void PreviewVideoWnd::startPreview(__tagQdRecordElementParam* piece)
{
    if (piece == nullptr)
        return;
    if (!isPlayablePiece(*piece)) {
        qWarning("startPreview(): the piece's times (%u, %u) give nothing to play", piece->StartTime,
                 piece->StopTime);
        return;
    }
    if (!m_tile->canStopNow())
        return;
    m_tile->setTab(YQ::PlayBackTab);
    stopPreview();
    const std::string guid = qd::readText(piece->ChannelGuid);
    char channelGuid[sizeof(piece->ChannelGuid) + 1] = {};
    guid.copy(channelGuid, sizeof(channelGuid) - 1);
    m_tile->startPlayBack(channelGuid, piece->StartTime);
    m_startTime = piece->StartTime;
    m_endTime = piece->StopTime;
    m_curDt = 1;
    // The bar's visibility stays as it is: a frame that showed a live
    // preview keeps it hidden.
    m_progressBar->setRange(static_cast<int>(std::min<uint32_t>(m_startTime, INT_MAX)),
                            static_cast<int>(std::min<uint32_t>(m_endTime, INT_MAX)));
    m_progressTimer->start(kProgressMs);
}

void PreviewVideoWnd::stopPreview()
{
    m_progressTimer->stop();
    m_tile->autoStop();
}

void PreviewVideoWnd::onTimerUpdateProgress()
{
    qDebug("onTimerUpdateProgress()");
    const uint32_t t = static_cast<uint32_t>(m_tile->playBackPlayingTime());
    if (t == m_curDt)
        return;
    m_progressBar->setValue(static_cast<int>(std::min<uint32_t>(t, INT_MAX)));
    if (t >= m_endTime)
        m_tile->positionTo(m_startTime);
    m_curDt = t;
}

void PreviewVideoWnd::onCloseBtnClicked()
{
    // The stop may wait for a connect in an event loop of its own.
    QPointer<PreviewVideoWnd> self(this);
    stopPreview();
    if (!self)
        return;
    hide();
    deleteLater();
}

bool PreviewVideoWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_titleRow)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressPoint = mapToParent(m_titleRow->mapTo(this, mouse->pos()));
        m_topLeftPoint = pos();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mapToParent(m_titleRow->mapTo(this, mouse->pos()));
        move(m_topLeftPoint + (p - m_pressPoint));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
