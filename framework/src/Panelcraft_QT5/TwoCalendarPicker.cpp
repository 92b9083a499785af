/*
 * Lays out two calendars under their labels and hands over both times together when the user
 * confirms. setDateTime presets the calendars, and the confirm button reads them back. Closing the
 * panel only hides it and reports nothing.
 */
#include "TwoCalendarPicker.h"

#include "Calendar.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {
QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName("hLine");
    line->setFrameShape(QFrame::HLine);
    return line;
}
}  // namespace

TwoCalendarPicker::TwoCalendarPicker(QWidget* parent)
    : QFrame(parent)
{
    _startLabel = new QLabel(tr("Start time"), this);
    _startCalendar = new Calendar(true, this);
    _endLabel = new QLabel(tr("End time"), this);
    _closeBtn = new QPushButton(this);
    _closeBtn->setProperty("buttonType", "typeToolBtn");
    _closeBtn->setObjectName("closeBtn");
    _closeBtn->setFixedSize(20, 20);
    connect(_closeBtn, &QPushButton::clicked, this, &QWidget::hide);
    _endCalendar = new Calendar(true, this);
    _okBtn = new QPushButton(tr("Go to"), this);
    _okBtn->setFixedSize(80, 22);
    connect(_okBtn, &QPushButton::clicked, this, &TwoCalendarPicker::onOkBtnClicked);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    layout->addWidget(_startLabel, 0, 0, Qt::AlignLeft);
    layout->addWidget(_endLabel, 0, 1, Qt::AlignLeft);
    // Shares the end label's cell: one is aligned left, the other right.
    layout->addWidget(_closeBtn, 0, 1, Qt::AlignRight);
    // The separator spans both columns of its row.
    layout->addWidget(makeSeparator(this), 1, 0, 1, 2);
    layout->addWidget(_startCalendar, 2, 0);
    layout->addWidget(_endCalendar, 2, 1);
    layout->addWidget(makeSeparator(this), 3, 0, 1, 2);
    layout->addWidget(_okBtn, 4, 1, Qt::AlignRight);

    setFixedSize(400, 320);
    setObjectName("twoCalendarPicker");
}

// Takes non-const references, so callers must pass variables, not temporaries.
void TwoCalendarPicker::setDateTime(QDateTime& start, QDateTime& end)
{
    _startCalendar->SetCurSelDateTime(start);
    _endCalendar->SetCurSelDateTime(end);
}

void TwoCalendarPicker::onOkBtnClicked()
{
    QDateTime start;
    QDateTime end;
    const bool haveStart = _startCalendar->GetCurSelDateTime(start);
    const bool haveEnd = _endCalendar->GetCurSelDateTime(end);
    // Both calendars must yield a time; if either does not, the panel stays open and no signal
    // goes out.
    if (!haveStart || !haveEnd)
        return;
    // Hidden first, so directly connected receivers run with the panel already closed.
    hide();
    emit dateTimeCommited(start, end);
}
