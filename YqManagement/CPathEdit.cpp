/*
 * Reports each focus change by signal before QLineEdit handles the event, so directly connected
 * slots run first.
 */
#include "CPathEdit.h"

CPathEdit::CPathEdit(QWidget* parent) : QLineEdit(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

CPathEdit::~CPathEdit() = default;

void CPathEdit::focusInEvent(QFocusEvent* event)
{
    emit focusIn();
    QLineEdit::focusInEvent(event);
}

void CPathEdit::focusOutEvent(QFocusEvent* event)
{
    emit focusOut();
    QLineEdit::focusOutEvent(event);
}
