// The one layout of both add-map dialogs: the editor, a stretch, and a row
// of a stretch with "Add" and "Cancel" (each 50 x 22).
#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace emap_page {

class AddMapDlgLayout
{
public:
    // Lays editor out in dialog and makes the two buttons, "Cancel" wired to
    // reject.
    static void build(QDialog* dialog, QWidget* editor, QPushButton** add, QPushButton** cancel);
};

} // namespace emap_page
