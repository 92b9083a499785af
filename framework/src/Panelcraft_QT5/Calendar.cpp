/*
 * Shows one date through three stacked tables, for days, months and years, and keeps the choice as
 * numbers in _year, _month and _day, where a day of -1 means that none is chosen. The switch
 * button leads outwards from days to months to years, and a click on a year or month cell leads
 * back inwards. The arrows move by a month, a year or a page of years, depending on _view.
 * _yearRange holds the twelve years on display, and SetCurSelDateTime() and GetCurSelDateTime()
 * carry the choice in and out.
 */
#include "Calendar.h"

#include "CSlidingRange.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include <algorithm>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
const int kMinutesPerDay = 24 * 60;
const int kFirstYear = 1989;
const int kLastYear = 2048;
// 1989 to 2048 is 60 years, five whole pages of 12, and 2013 lies two pages after 1989. Keep it so
// when changing these numbers: movePageToYear() moves by whole pages only, and a year in a
// leftover part page would keep its loop running forever.
const int kYearCount = kLastYear - kFirstYear + 1;
const int kYearsPerPage = 12;
const int kFirstPageBegin = 2013;
// Six weeks are needed: a month of 31 days that starts on a Saturday fills cells 6 to 36, which
// reaches into the sixth row.
const int kDayCells = 42;

void setupTable(QTableWidget* table, const char* name)
{
    table->setObjectName(QString::fromLatin1(name));
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->verticalHeader()->hide();
    // The rows share the fixed height of the view stack, so the sixth week
    // of a month is never cut off.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Seven 24-pixel columns are a little wider than the table; without a
    // frame only two pixels of Saturday are cut, and a current cell in the
    // last column must not scroll Sunday out of view.
    table->setFrameShape(QFrame::NoFrame);
    table->setAutoScroll(false);
    // The style's minimum section width would override the narrow columns.
    table->horizontalHeader()->setMinimumSectionSize(0);
}

// The caller must pass the item to a table with setItem(), which takes ownership of it.
QTableWidgetItem* centredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
}  // namespace

Calendar::Calendar(bool withTime, QWidget* parent)
    : QWidget(parent)
    , _withTime(withTime)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    const QDate today = QDate::currentDate();
    _year = today.year();
    _month = today.month();
    _day = today.day();
    setFixedWidth(176);

    _leftArrowBtn = new QPushButton(this);
    _leftArrowBtn->setObjectName("leftArrowBtn");
    _leftArrowBtn->setFixedSize(35, 19);
    connect(_leftArrowBtn, &QPushButton::clicked, this, &Calendar::btnLeftArrowClicked);
    _rightArrowBtn = new QPushButton(this);
    _rightArrowBtn->setObjectName("rightArrowBtn");
    _rightArrowBtn->setFixedSize(35, 19);
    connect(_rightArrowBtn, &QPushButton::clicked, this, &Calendar::btnRightArrowClicked);
    _viewSwitchBtn = new QPushButton(this);
    _viewSwitchBtn->setObjectName("viewSwitchBtn");
    _viewSwitchBtn->setFixedHeight(25);
    connect(_viewSwitchBtn, &QPushButton::clicked, this, &Calendar::btnViewSwitchClicked);
    showYearMonthText();

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(_leftArrowBtn);
    header->addWidget(_viewSwitchBtn);
    header->addWidget(_rightArrowBtn);

    // Creates the tables and their items, which updateDayView() then writes to without checking
    // for null.
    InitViews();
    updateDayView();

    // Without a time edit the pointer stays null, and the methods that read or set the time test
    // for that.
    if (_withTime) {
        _timeEdit = new QTimeEdit(QTime::currentTime(), this);
        _timeEdit->setObjectName("timeEdit");
        _timeEdit->setDisplayFormat("HH:mm:ss");
        _timeEdit->setFixedSize(126, 28);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    auto* stackLayout = new QVBoxLayout;
    stackLayout->setContentsMargins(5, 0, 5, 0);
    stackLayout->addWidget(_viewStack);
    layout->addLayout(stackLayout);
    auto* timeLayout = new QHBoxLayout;
    if (_timeEdit != nullptr)
        timeLayout->addWidget(_timeEdit);
    layout->addLayout(timeLayout);
}

Calendar::~Calendar() = default;

void Calendar::InitViews()
{
    _yearRange = std::make_unique<CSlidingRange>(kYearCount, kFirstYear, kFirstPageBegin, kYearsPerPage);
    movePageToYear();

    // The tables are created without a parent; adding them to the view stack below gives them one,
    // which then deletes them.
    _yearTable = new QTableWidget(3, 4);
    setupTable(_yearTable, "yearTableWidget");
    _yearTable->horizontalHeader()->hide();
    connect(_yearTable, &QTableWidget::cellClicked, this, &Calendar::yearViewClicked);
    _monthTable = new QTableWidget(3, 4);
    setupTable(_monthTable, "monthTableWidget");
    _monthTable->horizontalHeader()->hide();
    connect(_monthTable, &QTableWidget::cellClicked, this, &Calendar::monthViewClicked);
    _dayTable = new QTableWidget(6, 7);
    setupTable(_dayTable, "dayTableWidget");
    // A translation has to keep the semicolons and start with Sunday, because column 0 stands for
    // weekday 0 of ReturnWeekDay().
    _dayTable->setHorizontalHeaderLabels(tr("Sun;Mon;Tue;Wed;Thu;Fri;Sat").split(';', Qt::KeepEmptyParts));
    connect(_dayTable, &QTableWidget::cellClicked, this, &Calendar::dayViewClicked);

    const int firstYear = _yearRange->GetCurrentRange().first;
    const QStringList months = tr("Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec").split(';', Qt::KeepEmptyParts);
    for (int i = 0; i < 12; ++i) {
        _yearTable->setItem(i / 4, i % 4, centredItem(QString::number(firstYear + i)));
        // value() gives an empty text instead of failing if a translation has fewer than twelve
        // names.
        _monthTable->setItem(i / 4, i % 4, centredItem(months.value(i)));
    }
    for (int i = 0; i < kDayCells; ++i)
        _dayTable->setItem(i / 7, i % 7, centredItem(QString()));

    _viewStack = new QStackedWidget(this);
    // The order of adding fixes the indexes 0 for days, 1 for months and 2 for years, the same
    // numbers that _view uses.
    _viewStack->addWidget(_dayTable);
    _viewStack->addWidget(_monthTable);
    _viewStack->addWidget(_yearTable);
    _viewStack->setFixedHeight(162);
    _viewStack->setCurrentIndex(0);
}

void Calendar::movePageToYear()
{
    // PageUp(false) and PageDown(false) do not move beyond the limits, so for a year outside them
    // the loops below would never end. For 2031 one step down is enough, from 2013-2024 to
    // 2025-2036.
    if (_year < kFirstYear || _year > kLastYear)
        return;
    while (_year < _yearRange->GetCurrentRange().first)
        _yearRange->PageUp(false);
    while (_year > _yearRange->GetCurrentRange().second)
        _yearRange->PageDown(false);
}

void Calendar::keepDayInMonth()
{
    // A day number carried over from a longer month would read back as an
    // invalid date (31 January -> February): keep it inside the month.
    const int length = CountDaysOfMonth(_year, _month);
    if (_day > length)
        _day = length;
}

void Calendar::updateDayView()
{
    // Must come before the current cell is worked out, or a day such as 31 could point past the
    // end of a shorter month.
    keepDayInMonth();
    // The weekday of the 1st is also its cell number. In March 2024 it is a Friday, so _firstCell
    // is 5 and _endCell is 36, one past the last day; day 15 is then cell 19, in row 2, column 5.
    _firstCell = ReturnWeekDay(_year, _month, 1);
    _endCell = _firstCell + CountDaysOfMonth(_year, _month);
    for (int i = 0; i < kDayCells; ++i) {
        QTableWidgetItem* cell = _dayTable->item(i / 7, i % 7);
        // All cells are blanked and disabled first, so that no day of the month shown before
        // remains around the new one.
        cell->setText(QString());
        cell->setFlags(Qt::NoItemFlags);
    }
    for (int i = _firstCell; i < _endCell; ++i) {
        QTableWidgetItem* cell = _dayTable->item(i / 7, i % 7);
        cell->setText(QString::number(i - _firstCell + 1));
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    if (_day < 1) {
        // No day is chosen, so no cell may look selected.
        _dayTable->setCurrentCell(-1, -1);
        return;
    }
    const int index = _firstCell + _day - 1;
    _dayTable->setCurrentCell(index / 7, index % 7);
}

void Calendar::updateYearView()
{
    const int firstYear = _yearRange->GetCurrentRange().first;
    for (int i = 0; i < 12; ++i)
        _yearTable->item(i / 4, i % 4)->setText(QString::number(firstYear + i));
}

void Calendar::adjustTableItem()
{
    // At the fixed width of 176 this gives 24 pixels for a day column and 42 for a month or year
    // column.
    const int dayWidth = width() / 7 - 1;
    const int cellWidth = width() / 4 - 2;
    for (int c = 0; c < 7; ++c)
        _dayTable->setColumnWidth(c, dayWidth);
    fitDayHeaders(dayWidth);
    for (int c = 0; c < 4; ++c) {
        _monthTable->setColumnWidth(c, cellWidth);
        _yearTable->setColumnWidth(c, cellWidth);
    }
}

// Weekday names wider than their column ran into each other: where one
// does not fit, every name is cut to the same number of letters, as many
// as fit for all (down to "S M T W T F S"), the whole name its tool tip.
void Calendar::fitDayHeaders(int dayWidth)
{
    // The names are read afresh, because an earlier resize may have shortened the header texts.
    const QStringList names = tr("Sun;Mon;Tue;Wed;Thu;Fri;Sat").split(';', Qt::KeepEmptyParts);
    const QFontMetrics metrics = _dayTable->horizontalHeader()->fontMetrics();
    // The skin pads a header section by 3 pixels each side.
    const int room = dayWidth - 8;
    int letters = 0;
    for (const QString& name : names)
        letters = std::max(letters, static_cast<int>(name.size()));
    for (const QString& name : names) {
        // The count only ever shrinks, so a name that already fitted still fits after a later one
        // has reduced it. One letter is kept even where that is too wide.
        while (letters > 1 && metrics.horizontalAdvance(name.left(letters)) > room)
            --letters;
    }
    for (int c = 0; c < 7 && c < names.size(); ++c) {
        QTableWidgetItem* item = _dayTable->horizontalHeaderItem(c);
        if (item == nullptr)
            continue;
        const QString shown = names[c].left(letters);
        item->setText(shown);
        item->setToolTip(shown == names[c] ? QString() : names[c]);
    }
}

void Calendar::resizeEvent(QResizeEvent*)
{
    adjustTableItem();
}

void Calendar::showYearMonthText()
{
    _viewSwitchBtn->setText(tr("%1-%2").arg(_year).arg(_month));
}

void Calendar::showYearText()
{
    _viewSwitchBtn->setText(QString("%1").arg(_year));
}

void Calendar::showYearPageText()
{
    const auto page = _yearRange->GetCurrentRange();
    _viewSwitchBtn->setText(QString::asprintf("%d-%d", page.first, page.second));
}

// The year table always shows the page in force, so that a click on a year
// cell selects the year it shows.
void Calendar::pageUp()
{
    _yearRange->PageUp(false);
    updateYearView();
}

void Calendar::pageDown()
{
    _yearRange->PageDown(false);
    updateYearView();
}

void Calendar::btnViewSwitchClicked()
{
    // From the year view the button leads no further; only a click on a year leaves it.
    if (_view == 0) {
        _viewStack->setCurrentIndex(1);
        _view = 1;
        showYearText();
        return;
    }
    if (_view == 1) {
        _viewStack->setCurrentIndex(2);
        _view = 2;
        showYearPageText();
    }
}

void Calendar::btnLeftArrowClicked()
{
    if (_view == 0) {
        if (_month == 1 && _year <= kFirstYear)
            return;
        if (_month == 1) {
            _month = 12;
            _year -= 1;
            // Going from January 2013 to December 2012 leaves the page 2013-2024, so the page has
            // to follow the year.
            if (!_yearRange->IsItemIndexInRange(_year))
                pageUp();
        } else {
            _month -= 1;
        }
        updateDayView();
        showYearMonthText();
        return;
    }
    if (_view == 1) {
        if (_year - 1 > kFirstYear) {
            _year -= 1;
            keepDayInMonth();
            if (!_yearRange->IsItemIndexInRange(_year))
                pageUp();
        }
        showYearText();
        return;
    }
    // In the year view only the page moves; _year keeps its value until a year cell is clicked.
    pageUp();
    showYearPageText();
}

void Calendar::btnRightArrowClicked()
{
    if (_view == 0) {
        if (_month == 12 && _year >= kLastYear)
            return;
        if (_month == 12) {
            _month = 1;
            _year += 1;
            if (!_yearRange->IsItemIndexInRange(_year))
                pageDown();
        } else {
            _month += 1;
        }
        updateDayView();
        showYearMonthText();
        return;
    }
    if (_view == 1) {
        if (_year + 1 < kLastYear) {
            _year += 1;
            keepDayInMonth();
            if (!_yearRange->IsItemIndexInRange(_year))
                pageDown();
        }
        showYearText();
        return;
    }
    pageDown();
    showYearPageText();
}

void Calendar::yearViewClicked(int row, int column)
{
    // With the page 2013-2024, row 1, column 2 is 2013 + 4 + 2 = 2019.
    _year = _yearRange->GetCurrentRange().first + row * 4 + column;
    // 29 February becomes the 28th in a common year here, so the date reads back as valid even if
    // no month is clicked afterwards.
    keepDayInMonth();
    _viewStack->setCurrentIndex(1);
    _view = 1;
    showYearText();
}

void Calendar::monthViewClicked(int row, int column)
{
    _month = row * 4 + column + 1;
    _view = 0;
    _viewStack->setCurrentIndex(0);
    // Also brings the day table up to date with a year chosen before, since the year view does not
    // redraw it.
    updateDayView();
    showYearMonthText();
}

void Calendar::dayViewClicked(int row, int column)
{
    // The reverse of the cell calculation in updateDayView(): with _firstCell at 5, row 2, column
    // 5 gives 14 + 5 + 1 - 5 = 15. A blank cell falls outside the month and clears the choice.
    const int d = row * 7 + column + 1 - _firstCell;
    if (d >= 1 && d <= CountDaysOfMonth(_year, _month))
        _day = d;
    else
        _day = -1;
}

bool Calendar::SetCurSelDateTime(QDateTime& dt)
{
    const QDate date = dt.date();
    // An invalid date has the year 0 and is refused here too, before anything has changed.
    if (date.year() < kFirstYear || date.year() > kLastYear)
        return false;
    _year = date.year();
    _month = date.month();
    _day = date.day();
    showYearMonthText();
    movePageToYear();
    updateYearView();
    if (_timeEdit != nullptr)
        _timeEdit->setTime(dt.time());
    updateDayView();
    return true;
}

bool Calendar::GetCurSelDateTime(QDateTime& dt)
{
    if (_day < 1)
        return false;
    const QDate date(_year, _month, _day);
    // Without a time edit the caller's own time is kept, or midnight if it has none.
    const QTime time = _timeEdit != nullptr ? _timeEdit->time() : (dt.time().isValid() ? dt.time() : QTime(0, 0));
    // Working on a copy keeps the time zone of dt and leaves dt untouched when the method returns
    // false.
    QDateTime chosen = dt;
    chosen.setDate(date);
    chosen.setTime(time);
    if (!chosen.isValid() && !nextValidTime(date, time, chosen))
        return false;
    dt = chosen;
    return true;
}

bool Calendar::nextValidTime(const QDate& date, const QTime& time, QDateTime& dt)
{
    // A local time that a daylight-saving change skips does not exist: the
    // selection becomes the first whole minute after it that does. Wall-clock
    // minutes are counted in UTC, where every one of them exists.
    const QDateTime wall(date, QTime(time.hour(), time.minute()), Qt::UTC);
    for (int minute = 1; minute <= kMinutesPerDay; ++minute) {
        // If the clock jumps from 02:00 to 03:00, a choice of 02:30:15 is tried as 02:31, 02:32
        // and so on, up to 03:00. The date comes from next as well, since the search may pass
        // midnight.
        const QDateTime next = wall.addSecs(60 * minute);
        QDateTime candidate = dt;
        candidate.setDate(next.date());
        candidate.setTime(next.time());
        if (candidate.isValid()) {
            dt = candidate;
            return true;
        }
    }
    return false;
}

int Calendar::ReturnWeekDay(unsigned int year, unsigned int month, unsigned int day)
{
    int y = static_cast<int>(year);
    int m = static_cast<int>(month);
    // The formula counts January and February as months 13 and 14 of the year before, which puts
    // the leap day at the end of its year.
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    const int c = y / 100;
    const int yy = y % 100;
    // Zeller's congruence, with 0 for Sunday. For 1 March 2024 it adds up to 24 + 6 + 5 - 40 + 10
    // + 1 - 1 = 5, a Friday.
    int w = yy + yy / 4 + c / 4 - 2 * c + 26 * (m + 1) / 10 + static_cast<int>(day) - 1;
    if (w < 0)
        w = (w % 7) + 7;
    return w % 7;
}

int Calendar::CountDaysOfMonth(unsigned int year, unsigned int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return 0;
    }
}
