// The general form of the options page: login options, the interface
// language, the storage folders, the server service beside the client with
// its status polled every second, the configuration export and import, and
// the stream switch of a maximised tile. The form loads from and saves to
// params.ini through the settings reader the page hands it; service and
// configuration calls block the GUI thread while they run.
#pragma once

#include "YqParamSettingPageGlobal.h"

#include <QString>
#include <QWidget>

class ClientParams;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

class YQPARAMSETTINGPAGE_EXPORT ConfigPageGeneral : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigPageGeneral(QWidget* parent = nullptr);
    ~ConfigPageGeneral() override;

    void readParams(const ClientParams& settings);
    void writeParams(const ClientParams& settings);

    // The language chosen and saved in this run; it takes effect at the next
    // start, so a page built again meanwhile shows it rather than the one in
    // use.
    static QString _newLan;
    // What the server host writes when it finds its port taken.
    static QString portConflictMarkerPath();

signals:
    void dataChanged();

public slots:
    void onCapturePathBtnClicked();
    void onExportedPathBtnClicked();
    void onRecordingPathBtnClicked();
    void onLanguageCurrentIndexChanged(int index);
    void onStartStopBtnClicked();
    void onRestartBtnClicked();
    void onExportDbBtnClicked();
    void onImportDbBtnClicked();
    void _checkServiceStatus();

private:
    void addSection(QVBoxLayout* sections, const QString& title, QLayout* content);
    QLayout* loginContent();
    QLayout* languageContent();
    QLayout* storageContent();
    QLayout* managementContent();
    QLayout* otherContent();
    void addFolderRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* field, QPushButton* button);
    void connectControls();
    void chooseFolder(QLineEdit* field, const QString& title);
    void showServiceStatus(int status);
    void setServiceButtonsEnabled(bool enabled);
    void reportServicePortConflict();
    // The overlay of an export or an import, which asks its own
    // questions, the right to move the configuration among them; true when
    // it committed an import.
    bool runTransfer(int mode, const QString& text);
    void information(const QString& text);

    QCheckBox* _rememberPsw = nullptr;
    QCheckBox* _autoLogin = nullptr;
    QComboBox* _language = nullptr;
    QLabel* _languageNotice = nullptr;
    QLabel* _captureLabel = nullptr;
    QLineEdit* _capturePath = nullptr;
    QPushButton* _captureBtn = nullptr;
    QLabel* _exportedLabel = nullptr;
    QLineEdit* _exportedPath = nullptr;
    QPushButton* _exportedBtn = nullptr;
    QLabel* _recordingLabel = nullptr;
    QLineEdit* _recordingPath = nullptr;
    QPushButton* _recordingBtn = nullptr;
    QLabel* _serviceStatusText = nullptr;
    QPushButton* _exportDbBtn = nullptr;
    QPushButton* _importDbBtn = nullptr;
    QPushButton* _startStopBtn = nullptr;
    QPushButton* _restartBtn = nullptr;
    QTimer* _statusTimer = nullptr;
    int _serviceStatus = 0;
    QCheckBox* _autoSwitchBitStream = nullptr;
    bool _languageConnected = false;
    // The marker could not be removed after it was reported.
    bool _markerStuck = false;
};
