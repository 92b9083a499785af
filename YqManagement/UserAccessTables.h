// What the add and edit dialogs share about their two access tables: the
// tables' headers and views, the seven camera columns against the rights
// record's flags, and the rule that keeps "All Cameras" and the cameras'
// "Camera" checks in step.
#pragma once

#include "MyModelItemInfo.h"
#include "YqManagementGlobal.h"

#include <QStringList>

class QCheckBoxDelegate;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QTableView;
class QUserAccessModel;
class QWidget;

class YQMANAGEMENT_EXPORT UserAccessTables
{
public:
    // The global rows, in order; row 3 "All Cameras" stands for every
    // camera's "Camera" check.
    enum GlobalRow { LiveRow, PlaybackRow, EditViewsRow, AllCamerasRow, GlobalRowCount };

    // Texts translated in the dialog's context.
    static QStringList cameraHeaders(const char* context);
    static QStringList rightsHeaders(const char* context);
    static QString globalRowName(const char* context, int row);

    // Both tables of a dialog, each a view on its model with its check-box
    // delegate (lock -1): no focus, whole rows one at a time, no vertical
    // header, columns sized to their contents with the first at 120 (rights)
    // or 160 (cameras) pixels, the last stretched.
    struct Tables {
        QUserAccessModel* rights;
        QCheckBoxDelegate* rightsDelegate;
        QTableView* rightsView;
        QUserAccessModel* cameras;
        QCheckBoxDelegate* camerasDelegate;
        QTableView* camerasView;
    };
    static Tables makeTables(QWidget* dialog, const char* context);
    // A field of at most 21 characters.
    static QLineEdit* makeField(QWidget* dialog, const QString& objectName, int echoMode);

    // The dialogs' layout: the information label, the grid of type, name and
    // password fields, the access label, the two tables side by side and
    // the Save button at the right.
    struct Form {
        QLabel* info;
        QLabel* typeLabel;
        QWidget* type;
        QLabel* nameLabel;
        QLineEdit* name;
        QLabel* passwordLabel;
        QLineEdit* password;
        QLabel* repeatLabel;
        QLineEdit* repeat;
        QLabel* access;
        QTableView* rights;
        QTableView* cameras;
        QPushButton* save;
    };
    static void layOut(QWidget* dialog, const Form& form);

    // A new global row with its text.
    static MyModelItemInfo* globalRow(const char* context, int row, bool checked, bool grantable);

    // The user-level flag a global row shows (ViewSetup for "Edit Views").
    static bool userRight(const __tagQdUserRights& rights, int row);
    // The six user-level flags from the four global rows; "Edit Views" sets
    // SharedViews, PrivateViews and ViewSetup. False, and nothing changed,
    // while the model holds fewer than four rows.
    static bool takeUserRights(const QUserAccessModel* rights, __tagQdUserRights& out);

    // The row's seven checks from the record's flags, and back.
    static void showRecord(const __tagQdUserChannelRights& record, MyModelItemInfo& row);
    static void takeChecks(const MyModelItemInfo& row, __tagQdUserChannelRights& record);
    // The columns whose flags the record holds.
    static unsigned grantedColumns(const __tagQdUserChannelRights& record);

    // What the dialogs' selectAll slot does for the model that sent it.
    static void follow(const QObject* sender, QUserAccessModel* rights, QUserAccessModel* cameras);
    // After a camera's "Camera" check changed: "All Cameras" is checked
    // exactly when every camera has it (kept when there is no camera).
    static void followCameras(QUserAccessModel* rights, QUserAccessModel* cameras);
    // After a global row changed: every camera's "Camera" check takes the
    // state of "All Cameras" (switched on only where the row grants it).
    static void followAllCameras(QUserAccessModel* rights, QUserAccessModel* cameras);
};
