// The modal "Add User" dialog: the new user's type (among those the
// logged-in user may create), name, password twice, user-level rights and
// the rights on each camera the logged-in user has access to, starting from
// his own rights. Save creates the user's private view group, his channel
// rights and the user record, in this order; when one of them is refused
// the others are taken back out and the dialog says so and stays open.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QDialog>

#include <string>
#include <vector>

class QCheckBoxDelegate;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QUserAccessModel;

class YQMANAGEMENT_EXPORT CUserAdd : public QDialog
{
    Q_OBJECT

public:
    explicit CUserAdd(QWidget* parent);
    ~CUserAdd() override;

    __tagQdUserInfo getCurrentUser();
    void getCamera();

public slots:
    void saveUserAdd();
    void dataChanged();
    void selectAll(bool sel);

private:
    void buildWidgets();
    // Both tables for m_creator; cameras only when the user list held him.
    void fillTables(bool listed);
    void warn(const QString& text);
    bool nameTaken(const QString& name);
    __tagQdUserInfo newUser(const std::string& guid, const QString& name, const QString& password);
    std::vector<__tagQdUserChannelRights> newRights(const std::string& userGuid);
    // Takes the view group and rights of a creation that failed back out.
    void undo(__tagQdViewGroup* viewGroup, const std::string& userGuid, bool rightsWritten);

    QLabel* m_lblInfo = nullptr;
    QLabel* m_lblType = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblPassword = nullptr;
    QLabel* m_lblPassword2 = nullptr;
    QComboBox* m_comboType = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editPassword = nullptr;
    QLineEdit* m_editPassword2 = nullptr;
    QLabel* m_lblAccess = nullptr;
    QTableView* m_viewCameras = nullptr;
    QUserAccessModel* m_modelCameras = nullptr;
    QCheckBoxDelegate* m_delegateCameras = nullptr;
    QTableView* m_viewRights = nullptr;
    QUserAccessModel* m_modelRights = nullptr;
    QCheckBoxDelegate* m_delegateRights = nullptr;
    QPushButton* m_btnSave = nullptr;

    // The user type of each entry of m_comboType.
    std::vector<int> m_types;
    // The logged-in user as the tables were filled: the rights he may give.
    __tagQdUserInfo m_creator;
};
