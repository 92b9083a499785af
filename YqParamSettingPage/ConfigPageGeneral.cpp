/*
 * Builds the general options form, moves its values between the widgets and a ClientParams, and
 * drives the server service and the configuration transfer. The constructor creates the controls
 * before it connects them and before it polls, since both steps use their pointers. readParams
 * fills the form and writeParams stores it; edits in between are only announced through
 * dataChanged. Each timer tick refreshes _serviceStatus, which decides what the start/stop button
 * does, and then looks for the port conflict marker. The language notice doubles as the flag that
 * the language was changed.
 */
#include "ConfigPageGeneral.h"

#include "FrameBox.h"

#include <CWait.h>
#include <ClientParams.h>
#include <DialogService.h>
#include <LanguageMgr.h>
#include <RestartCode.h>
#include <ServerService.h>
#include <ServiceControl.h>
#include <YqLogic.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The status query and the stop and start calls all pass this one name, so they act on the same
// service.
const char* const kServiceName = "Orvane_Server";
// A click on Start, Stop or Restart leaves both buttons disabled until a tick, so this is also
// roughly how long they stay grey.
const int kStatusIntervalMs = 1000;

QPushButton* smallButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(80, 22);
    return button;
}

QLabel* folderLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(100);
    return label;
}

QLineEdit* folderField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setFixedWidth(340);
    return field;
}

QCheckBox* checkBox(const QString& text, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void setContentMargins(QLayout* layout)
{
    layout->setContentsMargins(25, 10, 10, 10);
}

// A grid that keeps its natural width at the left of the section.
QLayout* leftAligned(QGridLayout* grid)
{
    auto* row = new QHBoxLayout;
    row->addLayout(grid);
    row->addStretch();
    setContentMargins(row);
    return row;
}

} // namespace

QString ConfigPageGeneral::_newLan;

// The home folder is that of the account the client runs under.
QString ConfigPageGeneral::portConflictMarkerPath()
{
    return QDir::homePath() + QStringLiteral("/ServerPortExists.txt");
}

ConfigPageGeneral::ConfigPageGeneral(QWidget* parent) : QWidget(parent)
{
    auto* background = new QFrame;
    background->setObjectName(QStringLiteral("bkframe"));
    auto* sections = new QVBoxLayout(background);
    sections->setContentsMargins(0, 0, 0, 0);
    addSection(sections, tr("Login Options"), loginContent());
    sections->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));
    addSection(sections, tr("Language Option"), languageContent());
    sections->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));
    addSection(sections, tr("Storage Option"), storageContent());
    addSection(sections, tr("Manangement Option"), managementContent());
    addSection(sections, tr("Other Option"), otherContent());
    sections->addStretch();

    auto* scroll = new QScrollArea(this);
    // The scroll area shares its object name with the frame inside it. A style sheet reaches child
    // widgets too, so the one rule below clears the background and border of both.
    scroll->setObjectName(QStringLiteral("bkframe"));
    scroll->setStyleSheet(QStringLiteral("#bkframe{background:transparent;border:none;}"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(background);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);

    connectControls();
    _statusTimer = new QTimer(this);
    // Checked once by hand so that the form opens with the real status instead of an empty label
    // for the first second.
    _checkServiceStatus();
    _statusTimer->setInterval(kStatusIntervalMs);
    connect(_statusTimer, &QTimer::timeout, this, &ConfigPageGeneral::_checkServiceStatus);
    _statusTimer->start();
}

ConfigPageGeneral::~ConfigPageGeneral() = default;

// The header bar is made without a parent and the controls in the content with the page as parent.
// Adding both to a layout already installed on the background frame moves them under that frame,
// which then owns them.
void ConfigPageGeneral::addSection(QVBoxLayout* sections, const QString& title, QLayout* content)
{
    auto* box = new FrameBox;
    box->setObjectName(QStringLiteral("optionTitleFrame"));
    box->setFixedWidth(700);
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("optionTitleText"));
    box->AddTitile(label);
    sections->addWidget(box);
    sections->addLayout(content);
}

QLayout* ConfigPageGeneral::loginContent()
{
    _rememberPsw = checkBox(tr("Remember Password"), "rememberPswBox", this);
    _autoLogin = checkBox(tr("Auto Login"), "autoLoginBox", this);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    setContentMargins(row);
    row->addWidget(_rememberPsw);
    row->addSpacerItem(new QSpacerItem(150, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    row->addWidget(_autoLogin);
    row->addStretch();
    return row;
}

QLayout* ConfigPageGeneral::languageContent()
{
    _language = new QComboBox(this);
    _language->setObjectName(QStringLiteral("languageCombo"));
    _language->setFixedSize(140, 22);
    _languageNotice = new QLabel(tr("To make the new language effective, you must restart the program."), this);
    _languageNotice->setObjectName(QStringLiteral("languageChangedTipsText"));
    // An explicit hide keeps the label from appearing along with the page. writeParams reads a
    // label that is not hidden as a changed language, so without this line each save would store
    // the language.
    _languageNotice->hide();
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    setContentMargins(row);
    row->addWidget(_language);
    row->addWidget(_languageNotice);
    row->addStretch();
    return row;
}

void ConfigPageGeneral::addFolderRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* field, QPushButton* button)
{
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(button, row, 2);
}

QLayout* ConfigPageGeneral::storageContent()
{
    _captureLabel = folderLabel(tr("Captured Image"), this);
    _capturePath = folderField("capturePathEdit", this);
    _captureBtn = smallButton(tr("Browse..."), "capturePathBtn", this);
    _exportedLabel = folderLabel(tr("Exported Video"), this);
    _exportedPath = folderField("exportedPathEdit", this);
    _exportedBtn = smallButton(tr("Browse..."), "exportedPathBtn", this);
    _recordingLabel = folderLabel(tr("Recording"), this);
    _recordingPath = folderField("recordingPathEdit", this);
    _recordingBtn = smallButton(tr("Browse..."), "recordingPathBtn", this);
    auto* grid = new QGridLayout;
    grid->setSpacing(15);
    addFolderRow(grid, 0, _captureLabel, _capturePath, _captureBtn);
    addFolderRow(grid, 1, _exportedLabel, _exportedPath, _exportedBtn);
    addFolderRow(grid, 2, _recordingLabel, _recordingPath, _recordingBtn);
    return leftAligned(grid);
}

QLayout* ConfigPageGeneral::managementContent()
{
    auto* caption = new QLabel(tr("Service Status:"), this);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _serviceStatusText = new QLabel(this);
    _serviceStatusText->setObjectName(QStringLiteral("serviceStatusText"));
    _serviceStatusText->setFixedWidth(160);
    // The caption holds until showServiceStatus finds the service running and turns it into Stop.
    _startStopBtn = smallButton(tr("Start"), "startStopBtn", this);
    _restartBtn = smallButton(tr("Restart"), "restartBtn", this);
    _importDbBtn = smallButton(tr("Import Data"), "importDataBtn", this);
    _exportDbBtn = smallButton(tr("Export Data"), "exportDataBtn", this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setStyleSheet(QStringLiteral("QFrame{color:white;}"));
    auto* grid = new QGridLayout;
    grid->setSpacing(15);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(_serviceStatusText, 0, 1);
    grid->addWidget(_startStopBtn, 0, 2);
    grid->addWidget(_restartBtn, 0, 3);
    grid->addWidget(line, 1, 0, 1, 4);
    grid->addWidget(_importDbBtn, 2, 0);
    grid->addWidget(_exportDbBtn, 3, 0);
    return leftAligned(grid);
}

QLayout* ConfigPageGeneral::otherContent()
{
    _autoSwitchBitStream =
        checkBox(tr("Auto Switch to Main Bit Stream,When Video Window is Maxed"), "autoSwitchBitStreamBox", this);
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    setContentMargins(column);
    column->addWidget(_autoSwitchBitStream);
    column->addStretch();
    return column;
}

// Needs all the content functions to have run, because the controls are null before that.
void ConfigPageGeneral::connectControls()
{
    for (QCheckBox* box : {_rememberPsw, _autoLogin, _autoSwitchBitStream})
        connect(box, &QCheckBox::stateChanged, this, &ConfigPageGeneral::dataChanged);
    // Connected before onLanguageCurrentIndexChanged, and slots run in the order they were
    // connected. On the first language change dataChanged therefore goes out while the notice is
    // still hidden, and a writeParams called directly from its handler would not store the
    // language yet.
    connect(_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ConfigPageGeneral::dataChanged);
    for (QLineEdit* field : {_capturePath, _exportedPath, _recordingPath})
        connect(field, &QLineEdit::textChanged, this, &ConfigPageGeneral::dataChanged);
    connect(_captureBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onCapturePathBtnClicked);
    connect(_exportedBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onExportedPathBtnClicked);
    connect(_recordingBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onRecordingPathBtnClicked);
    connect(_startStopBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onStartStopBtnClicked);
    connect(_restartBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onRestartBtnClicked);
    connect(_exportDbBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onExportDbBtnClicked);
    connect(_importDbBtn, &QPushButton::clicked, this, &ConfigPageGeneral::onImportDbBtnClicked);
}

// The controls are already connected at this point, so each value that differs from the one shown
// emits dataChanged during the load. A caller that tracks unsaved edits has to allow for that.
void ConfigPageGeneral::readParams(const ClientParams& settings)
{
    _rememberPsw->setChecked(settings.rememberPassword());
    _autoLogin->setChecked(settings.autoLogin());

    LanguageMgr* languages = yqLanguageMgr();
    // A locale without a translation (C, or one the table lacks) shows the
    // English the texts are in.
    const QString current = languages->languageInUse();
    _language->clear();
    _language->addItems(languages->suportedLanguages());
    // A language saved earlier in this run wins over the one in use. With English in use and
    // German saved, a page built again selects German; with nothing saved, _newLan is empty and
    // English is selected.
    const QString shown = !_newLan.isEmpty() && _newLan != current ? _newLan : current;
    _language->setCurrentIndex(_language->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Connected only after the list is first filled, so that filling it does not raise the restart
    // notice. The flag keeps a later load from connecting the slot a second time, which would run
    // it twice for each change.
    if (!_languageConnected) {
        connect(_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &ConfigPageGeneral::onLanguageCurrentIndexChanged);
        _languageConnected = true;
    }

    _capturePath->setText(settings.snapshotFolder());
    _exportedPath->setText(settings.exportFolder());
    _recordingPath->setText(settings.localRecordFolder());
    _autoSwitchBitStream->setChecked(settings.autoSwitchBitStream());
}

// Apart from the language, each value is written whether it was edited or not, and the folder
// texts go out as typed, with no check that the folders exist.
void ConfigPageGeneral::writeParams(const ClientParams& settings)
{
    settings.setRememberPassword(_rememberPsw->isChecked());
    settings.setAutoLogin(_autoLogin->isChecked());
    // The notice is shown once the language was changed; whether the page
    // itself is on screen plays no part.
    if (!_languageNotice->isHidden()) {
        _newLan = _language->currentText();
        const QString code = yqLanguageMgr()->lanToCode(_newLan);
        // A name that yields no code leaves the stored language code untouched.
        if (!code.isEmpty())
            settings.setLanguageCode(code);
    }
    settings.setSnapshotFolder(_capturePath->text());
    settings.setExportFolder(_exportedPath->text());
    settings.setLocalRecordFolder(_recordingPath->text());
    settings.setAutoSwitchBitStream(_autoSwitchBitStream->isChecked());
}

// Clearing the list also changes the index, to none with an empty text, and that must not count as
// a choice. Nothing here hides the notice again, so going back to the first language is still
// stored by writeParams.
void ConfigPageGeneral::onLanguageCurrentIndexChanged(int)
{
    if (!_language->currentText().isEmpty())
        _languageNotice->show();
}

// The dialog starts in the working directory of the process, not in the folder the field shows. An
// empty answer keeps the field as it is; a different folder emits dataChanged through the field's
// textChanged.
void ConfigPageGeneral::chooseFolder(QLineEdit* field, const QString& title)
{
    const QString folder =
        DialogService::current().chooseFolder(this, title, QDir::toNativeSeparators(QDir::currentPath()));
    if (!folder.isEmpty())
        field->setText(folder);
}

void ConfigPageGeneral::onCapturePathBtnClicked()
{
    chooseFolder(_capturePath, tr("Select a Path to Save Image"));
}

void ConfigPageGeneral::onExportedPathBtnClicked()
{
    chooseFolder(_exportedPath, tr("Select a Path to Save Video"));
}

void ConfigPageGeneral::onRecordingPathBtnClicked()
{
    chooseFolder(_recordingPath, tr("Select a Path to Save Local Recorded Video"));
}

// There is a single OK button, so the answer of the dialog is not looked at.
void ConfigPageGeneral::information(const QString& text)
{
    DialogService::current().ask(this, DialogMessage::withTexts(QMessageBox::Information,
                                                                QObject::tr("Ruruv Avarodi Rorure"), text, {tr("OK")}));
}

void ConfigPageGeneral::setServiceButtonsEnabled(bool enabled)
{
    _startStopBtn->setEnabled(enabled);
    _restartBtn->setEnabled(enabled);
}

// Sets the text, its colour and the buttons together so that they agree. A status outside the four
// cases leaves everything as the previous tick showed it.
void ConfigPageGeneral::showServiceStatus(int status)
{
    switch (status) {
    case ServerService::Error:
    case ServerService::NotInstalled:
        _serviceStatusText->setText(status == ServerService::Error ? tr("Service Error!") : tr("No Service!"));
        _serviceStatusText->setStyleSheet(QStringLiteral("QLabel{color:red;}"));
        // Without a usable service there is nothing to start or stop, so both buttons go grey and
        // the caption keeps its last text.
        setServiceButtonsEnabled(false);
        return;
    case ServerService::Running:
        _serviceStatusText->setText(tr("Is Running."));
        _serviceStatusText->setStyleSheet(QStringLiteral("QLabel{color:green;}"));
        _startStopBtn->setText(tr("Stop"));
        setServiceButtonsEnabled(true);
        return;
    case ServerService::Stopped:
        _serviceStatusText->setText(tr("Is Stoped."));
        _serviceStatusText->setStyleSheet(QStringLiteral("QLabel{color:yellow;}"));
        _startStopBtn->setText(tr("Start"));
        _startStopBtn->setEnabled(true);
        // A restart begins with a stop, which a stopped service has no use for; Start does the job
        // alone.
        _restartBtn->setEnabled(false);
        return;
    default:
        return;
    }
}

// The status is read before the marker is handled. If the marker makes the page stop the service,
// the label still shows the earlier status until the next tick.
void ConfigPageGeneral::_checkServiceStatus()
{
    _serviceStatus = CheckServiceStatus(kServiceName);
    showServiceStatus(_serviceStatus);
    reportServicePortConflict();
}

void ConfigPageGeneral::reportServicePortConflict()
{
    const QString marker = portConflictMarkerPath();
    if (!QFile::exists(marker)) {
        // With the marker gone the next one counts as new. For example, a marker that cannot be
        // removed is reported on one tick and passed over on the following ones; once it has
        // disappeared, a tick resets the flag and a later marker is reported again.
        _markerStuck = false;
        return;
    }
    // One that cannot be removed was reported once; stopping the service
    // on every tick would keep it from ever running.
    if (_markerStuck)
        return;
    StopSevice(kServiceName);
    // Gone before the box opens: the ticks that run while it is open must
    // not open another.
    _markerStuck = !QFile::remove(marker);
    information(tr("Service failed to start, modify the service port"));
}

// Acts on the status of the last check, not on the caption of the button. For a status other than
// running or stopped no service call is made.
void ConfigPageGeneral::onStartStopBtnClicked()
{
    setServiceButtonsEnabled(false);
    setCursor(Qt::WaitCursor);
    if (_serviceStatus == ServerService::Running) {
        // StopSevice and StartSevice return 0 on failure.
        if (StopSevice(kServiceName) == 0)
            information(tr("Stop Service Failed"));
    } else if (_serviceStatus == ServerService::Stopped) {
        if (StartSevice(kServiceName) == 0)
            information(tr("Start Service Failed"));
    }
    // The buttons wait for the next tick, which shows the new status.
    setCursor(Qt::ArrowCursor);
}

void ConfigPageGeneral::onRestartBtnClicked()
{
    setServiceButtonsEnabled(false);
    setCursor(Qt::WaitCursor);
    // The start is tried only after a successful stop. The outcome is not announced in a box; the
    // next tick shows the resulting status and sets the buttons again.
    if (StopSevice(kServiceName) != 0)
        StartSevice(kServiceName);
    setCursor(Qt::ArrowCursor);
}

// An export returns false even when it succeeds, because the result only tells whether a new
// configuration was put in place.
bool ConfigPageGeneral::runTransfer(int mode, const QString& text)
{
    CWait wait(this);
    wait.setShowText(text);
    // When the transfer does not begin, the overlay is closed without entering exec, which would
    // otherwise wait on work that never started.
    if (!wait.toBegin(mode)) {
        wait.close();
        return false;
    }
    wait.exec();
    return mode == CWait::Import && wait.importCommitted();
}

void ConfigPageGeneral::onExportDbBtnClicked()
{
    runTransfer(CWait::Export, tr("Export Configuration..."));
}

void ConfigPageGeneral::onImportDbBtnClicked()
{
    // A committed import ends the main event loop with the restart code, which exec then returns
    // to its caller. A cancelled or failed import leaves the client running as before.
    if (runTransfer(CWait::Import, tr("Import Configuration...")))
        QCoreApplication::exit(kRestartExitCode);
}
