// Framed panel with a start and an end calendar side by side; reports the
// chosen span as chosen (an end before the start is passed on).
#pragma once

#include "PanelcraftGlobal.h"

#include <QDateTime>
#include <QFrame>

class Calendar;
class QLabel;
class QPushButton;

class PANELCRAFT_EXPORT TwoCalendarPicker : public QFrame
{
    Q_OBJECT

public:
    explicit TwoCalendarPicker(QWidget* parent = nullptr);

    void setDateTime(QDateTime& start, QDateTime& end);

signals:
    void dateTimeCommited(const QDateTime& dtStart, const QDateTime& dtEnd);

protected slots:
    void onOkBtnClicked();

private:
    QLabel* _startLabel = nullptr;
    Calendar* _startCalendar = nullptr;
    QLabel* _endLabel = nullptr;
    QPushButton* _closeBtn = nullptr;
    Calendar* _endCalendar = nullptr;
    QPushButton* _okBtn = nullptr;
};
