// The modal login to the Wardex server run before the main window shows:
// server and user history, remembered passwords, the automatic login, the
// load of the user's data with its progress, and on a system without users
// the creation of the first administrator. exec() gives 1 once the data
// are loaded and the user may use the client, 0 when cancelled or closed.
#pragma once

#include "LoginPlaces.h"

#include <QdEventHelper.h>

#include <QDialog>
#include <QMap>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTimer;
class ClientParams;
class CredentialStore;

int clientLoadDataEventCallBack(__tagQdEventInfo* event, int eventNum, int channelIndex, void* user);

class LoginDlg : public QDialog
{
    Q_OBJECT

public:
    enum LoginType {
        NormalStart = 0,
        UserRestart = 2,
        CrashRestart = 3,
    };

    explicit LoginDlg(LoginType type, QWidget* parent = nullptr);
    LoginDlg(LoginType type, const LoginPlaces& places, QWidget* parent = nullptr);
    ~LoginDlg() override;

    // Stops a pending automatic login, however the dialog ends.
    void done(int result) override;

public slots:
    void onLoadDataEventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
    void onConnectBtnClicked();
    void onCancelBtnClicked();
    void onUserComboBoxCurrentIndexChanged(const QString& text);
    void onTimerSingleShot();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend int clientLoadDataEventCallBack(__tagQdEventInfo*, int, int, void*);

    void buildWidgets();
    void buildLayout();
    void start(LoginType type);
    bool isFirstLogin();
    void readParams();
    void readLoginFile();
    void writeParams();
    void writeLoginFile();
    bool canAutoLogin(LoginType type);
    int addUser(QD_USER_INFO* user);
    bool haveEnoughRight();
    bool createFirstAdministrator(const QString& user, const QString& password);
    void failLogin(QMessageBox::Icon icon, const QString& title, const QString& text);
    void showMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
    void endLogin();
    std::unique_ptr<QSettings> nativeSettings() const;
    ClientParams params() const;
    static QStringList splitHistory(const QString& joined);
    static QString joinHistory(const QStringList& history);

    QdEventHelper _eventHelper;
    QFrame* _titleBar = nullptr;
    QLabel* _logoLabel = nullptr;
    QProgressBar* _progressBar = nullptr;
    QComboBox* _serverComboBox = nullptr;
    QComboBox* _userComboBox = nullptr;
    QLineEdit* _passwordEdit = nullptr;
    QLineEdit* _repeatEdit = nullptr;
    QCheckBox* _rememberCheckBox = nullptr;
    QCheckBox* _autoLoginCheckBox = nullptr;
    QPushButton* _connectBtn = nullptr;
    QPushButton* _cancelBtn = nullptr;
    QLabel* _firstLoginLabel = nullptr;
    QLabel* _repeatLabel = nullptr;
    QStringList _serverHistory;
    QStringList _userHistory;
    QMap<QString, QString> _rememberedPasswords;
    QString _lastUser;
    QString _lastPassword;
    QString _dataFolder;
    QPoint _dragOrigin;
    bool _dragging = false;

    LoginPlaces _places;
    std::unique_ptr<CredentialStore> _ownCredentials;
    CredentialStore* _credentials = nullptr;
    // Passwords an earlier version kept in login.db; they move to the
    // credential store at the next write.
    QMap<QString, QString> _passwordsToMove;
    bool _userTableUnreadable = false;
    QTimer* _autoLoginTimer = nullptr;
    // Set while the dialog goes: queued events are only released.
    bool _closing = false;
};
