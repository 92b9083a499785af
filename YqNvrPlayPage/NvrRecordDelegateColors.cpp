/*
 * Passes a parent that is not a widget on as null.
 */
#include "NvrRecordDelegateColors.h"

NvrRecordDelegateColors::NvrRecordDelegateColors(QObject* parent) : QWidget(qobject_cast<QWidget*>(parent))
{
}
