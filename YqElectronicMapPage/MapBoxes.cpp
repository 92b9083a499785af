/*
 * Builds the map page's question and information boxes and hands them to the current dialog
 * service, passing its answer back for a question.
 */
#include "MapBoxes.h"

#include <DialogService.h>

#include <QCoreApplication>

namespace emap_page {

namespace {

// Looks the text up in the "MapBoxes" translation context, which translation files must use as
// well.
QString text(const char* source)
{
    return QCoreApplication::translate("MapBoxes", source);
}

} // namespace

int MapBoxes::ask(QWidget* parent, const QString& question)
{
    DialogMessage box =
        DialogMessage::withRoles(QMessageBox::Information, QString(), question,
                                 {{text("Ok"), QMessageBox::AcceptRole}, {text("Cancel"), QMessageBox::RejectRole}});
    // An index into the button list above, so 0 makes "Ok" the default.
    box.defaultButton = 0;
    return DialogService::current().ask(parent, box);
}

void MapBoxes::inform(QWidget* parent, const QString& message)
{
    DialogService::current().ask(
        parent, DialogMessage::withStandard(QMessageBox::Information, QString(), message, QMessageBox::Ok));
}

} // namespace emap_page
