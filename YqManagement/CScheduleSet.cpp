/*
 * Shows seven day scales beside their names and moves a week between them and one schedule text.
 * Reading joins the texts the scales give; writing a text empties the scales and then hands them
 * its periods one by one. The form with two times replaces what a day held, through setDay. The
 * scales hold the state, so a read gives what they show at that moment.
 */
#include "CScheduleSet.h"

#include "CScale.h"
#include "WeekScheduleText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

CScheduleSet::CScheduleSet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScheduleSet"));
    const QString names[] = {tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"),
                             tr("Friday"), tr("Saturday"), tr("Sunday")};
    auto* nameColumn = new QVBoxLayout;
    auto* scaleColumn = new QVBoxLayout;
    for (int day = 0; day < WeekScheduleText::kDays; ++day) {
        m_names[day] = new QLabel(names[day], this);
        m_scales[day] = new CScale(day, this);
        m_scales[day]->setObjectName(QStringLiteral("daySchedule%1").arg(day));
        nameColumn->addWidget(m_names[day]);
        scaleColumn->addWidget(m_scales[day]);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(3, 0, 3, 3);
    // Stretch 0 against 100: extra width goes to the scales, while the names keep the width they
    // need.
    layout->addLayout(nameColumn, 0);
    layout->addLayout(scaleColumn, 100);
}

CScheduleSet::~CScheduleSet() = default;

QString CScheduleSet::getSchedule() const
{
    std::array<QString, 7> days;
    for (int day = 0; day < WeekScheduleText::kDays; ++day)
        days[day] = m_scales[day]->getSchedule();
    return WeekScheduleText::join(days);
}

void CScheduleSet::setSchedule(const QString& text)
{
    // A day without a period in the text stays empty after this.
    for (CScale* scale : m_scales)
        scale->clearInfo();
    const WeekPeriods week = WeekScheduleText::read(text);
    for (int day = 0; day < WeekScheduleText::kDays; ++day) {
        for (const WeekPeriod& period : week[day])
            m_scales[day]->setSchedule(QStringLiteral("%1,%2").arg(period.start).arg(period.end));
    }
}

void CScheduleSet::setSchedule(const QString& start, const QString& end, int which)
{
    if (which == 0) {
        for (int day = 0; day < WeekScheduleText::kDays; ++day)
            setDay(day, start, end);
        return;
    }
    // Days count from 1 here and from 0 in m_scales: which 3 is index 2, Wednesday.
    if (which >= 1 && which <= WeekScheduleText::kDays)
        setDay(which - 1, start, end);
}

void CScheduleSet::paintEvent(QPaintEvent*)
{
    // A QWidget subclass has to draw PE_Widget itself, or a style sheet's background and border do
    // not appear.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CScheduleSet::setDay(int day, const QString& start, const QString& end)
{
    CScale* scale = m_scales[day];
    scale->clearInfo();
    scale->setSchedule(scale->getSchedule(start, end));
}
