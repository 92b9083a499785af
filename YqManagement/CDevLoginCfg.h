// "Set Default User": the default device users in a table, added, removed
// and saved to usercfig.ini with their passwords in the credential store.
// A save that cannot keep the passwords or write the file says so and
// leaves the dialog open with the edits.
#pragma once

#include <YqManagementGlobal.h>

#include <QDialog>

class QLoginConfigModel;
class QPushButton;
class QTableView;

class YQMANAGEMENT_EXPORT CDevLoginCfg : public QDialog
{
    Q_OBJECT

public:
    explicit CDevLoginCfg(QWidget* parent = nullptr);

    void readIniFile();

    QTableView* table() const { return _table; }
    QLoginConfigModel* model() const { return _model; }

public slots:
    void OnClicked();

private:
    void addEntry();
    void removeEntry();
    void save();

    QTableView* _table = nullptr;
    QLoginConfigModel* _model = nullptr;
    QPushButton* _addBtn = nullptr;
    QPushButton* _removeBtn = nullptr;
    QPushButton* _okBtn = nullptr;
    QPushButton* _cancelBtn = nullptr;
};
