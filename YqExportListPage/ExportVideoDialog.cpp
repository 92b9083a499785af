/*
 * Asks the operator for a task name and a folder and hands a time range of channels to the export
 * model. exportSelection checks the selection and composes a name, exportRange runs confirm and
 * queues the tasks, and confirm shows the dialog and reads back its two texts. The dialog itself
 * starts no export: its buttons just edit the path, accept or reject. Cancelling counts as
 * handled, so it gives the same result as a queued export.
 */
#include "ExportVideoDialog.h"

#include <ClientParams.h>
#include <DialogService.h>
#include <ExportModel.h>
#include <YqLogic.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int kLabelWidth = 90;
const QSize kButtonSize(80, 22);

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Wider where the font needs it: a cut label lost its colon.
    label->setFixedWidth(std::max(kLabelWidth, label->sizeHint().width()));
    return label;
}

} // namespace

ExportVideoDialog::ExportVideoDialog(QWidget* parent) : QDialog(parent)
{
    setFixedSize(400, 300);
    // All children of the dialog, made in the order they show.
    QLabel* nameLabel = makeLabel(tr("Task name:"), this);
    // Qt's default tab order follows the order in which children are created, so moving these
    // lines changes how the keyboard steps through the dialog.
    _nameEdit = new QLineEdit(this);
    _nameEdit->setObjectName("nameEdit");
    QLabel* pathLabel = makeLabel(tr("Save path:"), this);
    _pathEdit = new QLineEdit(this);
    _pathEdit->setObjectName("pathEdit");
    QPushButton* browse = makeButton(tr("Browse..."), "browseBtn");
    QPushButton* exportBtn = makeButton(tr("Export"), "exportBtn");
    QPushButton* cancel = makeButton(tr("Cancel"), "cancelBtn");
    connect(browse, &QPushButton::clicked, this, &ExportVideoDialog::onPreviewPathBtnClicked);
    connect(exportBtn, &QPushButton::clicked, this, &ExportVideoDialog::onExportBtnClicked);
    connect(cancel, &QPushButton::clicked, this, &ExportVideoDialog::onCancelBtnClicked);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(_nameEdit);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(_pathEdit);
    pathRow->addWidget(browse);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(exportBtn);
    buttonRow->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(nameRow);
    column->addLayout(pathRow);
    column->addStretch();
    column->addLayout(buttonRow);
}

ExportVideoDialog::~ExportVideoDialog() = default;

QPushButton* ExportVideoDialog::makeButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setFixedSize(kButtonSize);
    return button;
}

void ExportVideoDialog::setExportName(const QString& name)
{
    _nameEdit->setText(name);
}

void ExportVideoDialog::setExportPath(const QString& path)
{
    _pathEdit->setText(path);
}

void ExportVideoDialog::onPreviewPathBtnClicked()
{
    const QString folder = DialogService::current().chooseFolder(this, tr("Select a path to save"), _pathEdit->text());
    // Empty: the chooser was cancelled and the path stays.
    if (!folder.isEmpty())
        _pathEdit->setText(folder);
}

void ExportVideoDialog::onExportBtnClicked()
{
    // With either text empty the dialog stays open and says nothing. Blanks count as text, since
    // nothing is trimmed.
    if (_nameEdit->text().isEmpty() || _pathEdit->text().isEmpty())
        return;
    accept();
}

void ExportVideoDialog::onCancelBtnClicked()
{
    reject();
}

bool ExportVideoDialog::exportSelection(QWidget* parent, const std::vector<char*>& checkedGuids,
                                        const QDateTime& start, const QDateTime& end)
{
    // A selection must be longer than this to be exported.
    const qint64 shortestMs = 500;
    const char* const nameTimeFormat = "yyyyMMddHHmmss";
    // Copied: the cells may change while the dialog runs its event loop.
    std::vector<std::string> guids;
    // Each pointer must be a valid, terminated string; building a std::string from null is
    // undefined.
    for (const char* guid : checkedGuids)
        guids.emplace_back(guid);
    // The end must lie more than 500 ms after the start: 500 ms is refused and 501 ms goes on. An
    // end before the start is refused as well.
    if (guids.empty() || end <= start.addMSecs(shortestMs))
        return false;
    // Each time is written as 14 digits down to the second, so two selections that differ by
    // milliseconds alone can propose the same name.
    const QString name = tr("Export") + start.toString(nameTimeFormat) + tr("To") + end.toString(nameTimeFormat);
    return exportRange(parent, tr("Export Video"), name, guids, start, end);
}

bool ExportVideoDialog::exportRange(QWidget* parent, const QString& title, const QString& name,
                                    const std::vector<std::string>& channelGuids, const QDateTime& start,
                                    const QDateTime& end)
{
    // The GUIDs are the caller's copies: the cells may change while the
    // dialog runs its event loop.
    QString exportName;
    QString exportPath;
    // True here means there is nothing left to do; false can come from createExportTasks alone.
    if (!confirm(parent, title, name, exportName, exportPath))
        return true;
    // The model takes char pointers that are not const, so they point into a local copy. The copy
    // must not grow or change once the pointers are collected, and it lives until the call below
    // has returned.
    std::vector<std::string> guids = channelGuids;
    std::vector<char*> channels;
    for (std::string& guid : guids)
        channels.push_back(guid.data());
    return yqExportModel()->createExportTasks(channels, start, end, exportName, exportPath);
}

bool ExportVideoDialog::confirm(QWidget* parent, const QString& title, const QString& name, QString& exportName,
                                QString& exportPath)
{
    ExportVideoDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setExportName(name);
    dialog.setExportPath(ClientParams().exportFolder());
    if (DialogService::current().run(dialog) != QDialog::Accepted)
        return false;
    // The output texts are written after acceptance only; on cancel the caller's strings keep what
    // they held.
    exportName = dialog.exportName();
    exportPath = dialog.exportPath();
    return true;
}
