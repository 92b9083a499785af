// A small stand-alone player frame other pages pop up: one video tile in its
// preview form, an optional title row whose close button ends the preview
// and which drags the frame around, and a progress bar for a recorded piece,
// which plays in a loop. GUI thread only. Each frame keeps its own drag and
// progress state, so frames open at the same time never disturb each other.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>

#include <QFrame>
#include <QPoint>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class VideoWnd;

class YQPLAYVIEW_EXPORT PreviewVideoWnd : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kProgressMs = 500;

    explicit PreviewVideoWnd(QWidget* parent = nullptr);
    ~PreviewVideoWnd() override;

    void enableTitle(bool enable);
    void setTitleText(const QString& text);
    // Live preview of a channel; dropped while the tile still connects.
    void startPreview(char* channelGuid, __enumQdStreamType type);
    // A recorded piece from its start, seeking back to it at its end. A null
    // piece, or one without a start and a later end, is dropped, as is any
    // request while the tile still connects.
    void startPreview(__tagQdRecordElementParam* piece);
    void stopPreview();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the hosting page and tests read.
    VideoWnd* videoWnd() const { return m_tile; }
    QWidget* titleRow() const { return m_titleRow; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* closeButton() const { return m_closeBtn; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QTimer* progressTimer() const { return m_progressTimer; }
    uint32_t pieceStart() const { return m_startTime; }
    uint32_t pieceEnd() const { return m_endTime; }

public slots:
    void onTimerUpdateProgress();
    void onCloseBtnClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static bool isPlayablePiece(const __tagQdRecordElementParam& piece);

    QLabel* m_titleLabel = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QWidget* m_titleRow = nullptr;
    VideoWnd* m_tile = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QTimer* m_progressTimer = nullptr;
    uint32_t m_startTime = 0;
    uint32_t m_endTime = 0;
    // The last playback time shown; 1 so that a first position of 0 counts.
    uint32_t m_curDt = 1;
    // Where a drag of the title row began, in the parent's coordinates.
    QPoint m_pressPoint;
    QPoint m_topLeftPoint;
};
