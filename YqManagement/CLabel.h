// One recording period on a day scale: a filled block between its start and
// end times, moved by dragging and deleted from its context menu. The scale
// places it and decides what a move or a release does.
#pragma once

#include "YqManagementGlobal.h"

#include <QLabel>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;

class YQMANAGEMENT_EXPORT CLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CLabel(QWidget* parent);
    ~CLabel() override;

    // The period and its tooltip "start -> end".
    void setTips(const QString& start, const QString& end);
    QString startTime() const { return m_start; }
    QString endTime() const { return m_end; }

    // Where the block goes while it is dragged; the scale sets it from the
    // snapped start time.
    void setSnappedLeft(int x) { m_snappedLeft = x; }
    QAction* deleteAction() const { return m_deleteAction; }

signals:
    void delSelf();
    void moveLabel(int Px);
    void onRect();

public slots:
    void sendDel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_start;
    QString m_end;
    QMenu* m_menu = nullptr;
    QAction* m_deleteAction = nullptr;
    QPoint m_pressPos;
    int m_snappedLeft = 0;
};
