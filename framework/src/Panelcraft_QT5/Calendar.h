// Small date chooser: a header with two arrows around a view-switch button
// over a day, month or year table, with an optional time edit. The owners
// read the selection when their own confirm button is pressed.
#pragma once

#include "PanelcraftGlobal.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class CSlidingRange;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimeEdit;

class PANELCRAFT_EXPORT Calendar : public QWidget
{
    Q_OBJECT

public:
    explicit Calendar(bool withTime, QWidget* parent = nullptr);
    ~Calendar() override;

    bool SetCurSelDateTime(QDateTime& dt);
    // A selected time that does not exist locally (skipped by a
    // daylight-saving change) reads back as the first time after it that does.
    bool GetCurSelDateTime(QDateTime& dt);

private slots:
    void btnLeftArrowClicked();
    void btnRightArrowClicked();
    void btnViewSwitchClicked();
    void monthViewClicked(int row, int column);
    void yearViewClicked(int row, int column);
    void dayViewClicked(int row, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool nextValidTime(const QDate& date, const QTime& time, QDateTime& dt);
    void InitViews();
    void updateDayView();
    void updateYearView();
    void adjustTableItem();
    void fitDayHeaders(int dayWidth);
    void keepDayInMonth();
    void showYearMonthText();
    void showYearText();
    void showYearPageText();
    void movePageToYear();
    void pageUp();
    void pageDown();
    static int ReturnWeekDay(unsigned int year, unsigned int month, unsigned int day);
    static int CountDaysOfMonth(unsigned int year, unsigned int month);

    QPushButton* _leftArrowBtn = nullptr;
    QPushButton* _viewSwitchBtn = nullptr;
    QPushButton* _rightArrowBtn = nullptr;
    QStackedWidget* _viewStack = nullptr;
    QTableWidget* _monthTable = nullptr;
    QTableWidget* _yearTable = nullptr;
    QTableWidget* _dayTable = nullptr;
    QTimeEdit* _timeEdit = nullptr;
    bool _withTime = false;
    std::unique_ptr<CSlidingRange> _yearRange;
    int _view = 0;
    int _year = 0;
    int _month = 0;
    int _day = 0;
    int _firstCell = 0;
    int _endCell = 0;
};
