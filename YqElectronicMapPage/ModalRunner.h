// Runs the map page's modal windows: the add-map dialogs and the message
// boxes. A box is an information box with an empty title; a question offers
// "Ok" (index 0, the default) and "Cancel" (index 1). Tests answer through
// the runner instead of a modal loop. GUI thread only.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT ModalRunner
{
public:
    // Must end the dialog (a click on one of its buttons, accept, reject);
    // a dialog left open counts as rejected.
    using Runner = std::function<void(QDialog& dialog)>;

    // Null restores the modal loop.
    static void setRunner(Runner runner);

    // The dialog's result (QDialog::Accepted or Rejected).
    static int run(QDialog& dialog);
    // The index of the button clicked: 0 "Ok", 1 "Cancel", -1 none.
    static int ask(QWidget* parent, const QString& text);
    // A result box with one OK button.
    static void inform(QWidget* parent, const QString& text);
};

} // namespace emap_page
