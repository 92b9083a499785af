#include "ExportVideoDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int kLabelWidth = 90;
const QSize kButtonSize(80, 22);

ExportVideoDialog::FolderChooser& folderChooser()
{
    static ExportVideoDialog::FolderChooser chooser;
    return chooser;
}

QString chooseFolder(QWidget* parent, const QString& caption, const QString& start)
{
    if (folderChooser())
        return folderChooser()(parent, caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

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

void ExportVideoDialog::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void ExportVideoDialog::onPreviewPathBtnClicked()
{
    const QString folder = chooseFolder(this, tr("Select a path to save"), _pathEdit->text());
    // Empty: the chooser was cancelled and the path stays.
    if (!folder.isEmpty())
        _pathEdit->setText(folder);
}

void ExportVideoDialog::onExportBtnClicked()
{
    if (_nameEdit->text().isEmpty() || _pathEdit->text().isEmpty())
        return;
    accept();
}

void ExportVideoDialog::onCancelBtnClicked()
{
    reject();
}
