/*
 * Wraps a calendar with a time edit in a fixed-size panel and reports the chosen moment by signal.
 * The owner can set a date through setDateTime(), for instance on aboutToShow(); the confirm
 * button reads the calendar back, hides the panel and emits the result.
 */
#include "CalendarPicker.h"

#include "Calendar.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QShowEvent>

namespace {
QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName("hLine");
    line->setFrameShape(QFrame::HLine);
    return line;
}
}  // namespace

CalendarPicker::CalendarPicker(QWidget* parent)
    : QFrame(parent)
{
    _titleLabel = new QLabel(tr("Go to"), this);
    _closeBtn = new QPushButton(this);
    _closeBtn->setProperty("buttonType", "typeToolBtn");
    _closeBtn->setObjectName("closeBtn");
    _closeBtn->setFixedSize(20, 20);
    connect(_closeBtn, &QPushButton::clicked, this, &QWidget::hide);
    _calendar = new Calendar(true, this);
    _okBtn = new QPushButton(tr("Go to"), this);
    _okBtn->setFixedSize(80, 22);
    connect(_okBtn, &QPushButton::clicked, this, &CalendarPicker::onOkBtnClicked);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    layout->addWidget(_titleLabel, 0, 0, Qt::AlignLeft);
    // Shares the grid cell of the title; the opposite alignments keep the two apart.
    layout->addWidget(_closeBtn, 0, 0, Qt::AlignRight);
    layout->addWidget(makeSeparator(this), 1, 0);
    layout->addWidget(_calendar, 2, 0);
    layout->addWidget(makeSeparator(this), 3, 0);
    layout->addWidget(_okBtn, 4, 0, Qt::AlignRight);

    setFixedSize(200, 320);
    setObjectName("calendarPicker");
}

void CalendarPicker::setDateTime(QDateTime& dt)
{
    // For a year that the calendar refuses, it keeps its earlier selection.
    _calendar->SetCurSelDateTime(dt);
}

void CalendarPicker::onOkBtnClicked()
{
    // A default QDateTime is in local time, so the result is too.
    QDateTime dt;
    if (!_calendar->GetCurSelDateTime(dt))
        return;
    // Hiding first means that haveBeenHidden() is emitted before the date.
    hide();
    emit dateTimeCommited(dt);
}

void CalendarPicker::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not count as opening the panel.
    if (!event->spontaneous())
        emit aboutToShow();
    QFrame::showEvent(event);
}

void CalendarPicker::hideEvent(QHideEvent* event)
{
    emit haveBeenHidden();
    QFrame::hideEvent(event);
}
