// The modal "Edit User" dialog for one user: his type and name (read-only),
// a new password (both fields start empty; left empty the stored one
// stays), his user-level rights and his rights on each camera he has a
// record for. Checks only the logged-in user's own rights allow can be
// switched on; on his own account nothing can be switched. Save writes the
// user record, then the camera records whose shown rights changed, each
// matched to its row by the record's GUID.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QDialog>
#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

class QCheckBoxDelegate;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QUserAccessModel;

class YQMANAGEMENT_EXPORT CUserSet : public QDialog
{
    Q_OBJECT

public:
    CUserSet(const QString& userGuid, QWidget* parent);
    ~CUserSet() override;

    void addUserAccessInfo(const QString& userName);
    __tagQdUserInfo getCurrentUser();

public slots:
    void selectAll(bool sel);
    void saveChangeData();
    void dataChanged();

private:
    void buildWidgets();
    void fillCameras(const __tagQdUserInfo& user);
    // The changed camera records of the stored ones; false when no list of
    // them came back.
    bool changedRights(std::vector<__tagQdUserChannelRights>& changed);

    __tagQdUserInfo m_user;
    QLabel* m_lblInfo = nullptr;
    QLabel* m_lblType = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblPassword = nullptr;
    QLabel* m_lblPassword2 = nullptr;
    QLineEdit* m_editType = nullptr;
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
    QString m_userGuid;

    // The logged-in user when the dialog was made and his own camera
    // records by channel: the rights he may give.
    __tagQdUserInfo m_editor;
    std::unordered_map<std::string, __tagQdUserChannelRights> m_editorRights;
    // The user list as read when the dialog was made (it carries no
    // passwords).
    std::vector<__tagQdUserInfo> m_users;
};
