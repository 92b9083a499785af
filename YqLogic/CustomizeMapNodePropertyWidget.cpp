/*
 * Builds the form, fills its editors from the node and then ties each editor to a slot that writes
 * its text back under the matching data role. The button only puts a chosen file's path into the
 * image editor, and the change signal carries it on to the node. The node is a plain pointer used
 * on every change, so it must outlive the editing.
 */
#include "CustomizeMapNodePropertyWidget.h"

#include "DialogService.h"
#include "EMapTreeNode.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>

CustomizeMapNodePropertyWidget::CustomizeMapNodePropertyWidget(EMapTreeNode* node, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()),
      _nameEdit(new QLineEdit(nullptr)),
      _imageFileEdit(new QLineEdit(nullptr)),
      _previewBtn(new QPushButton(QStringLiteral("..."), nullptr)),
      _discriptionEdit(new QTextEdit(nullptr)),
      _node(node)
{
    _previewBtn->setFixedWidth(20);
    _discriptionEdit->setFixedHeight(100);
    // Owned by the widget although it is never shown.
    _discriptionEdit->setParent(this);
    // Hidden, but still filled and connected below, so a text set by code reaches the node as
    // well.
    _discriptionEdit->hide();
    auto* layout = new QGridLayout(nullptr);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Name"), nullptr), 0, 0);
    layout->addWidget(_nameEdit, 0, 1, 1, 2);
    layout->addWidget(new QLabel(tr("Image"), nullptr), 1, 0);
    layout->addWidget(_imageFileEdit, 1, 1);
    layout->addWidget(_previewBtn, 1, 2);
    // Takes the labels, editors and button, all created without a parent, into this widget's
    // ownership.
    setLayout(layout);
    _init();
}

CustomizeMapNodePropertyWidget::~CustomizeMapNodePropertyWidget() = default;

void CustomizeMapNodePropertyWidget::_init()
{
    if (_node != nullptr) {
        _nameEdit->setText(_node->nodeData(EMapDataDisplayName).toString());
        _imageFileEdit->setText(_node->nodeData(EMapDataImagePath).toString());
        _discriptionEdit->setPlainText(_node->nodeData(EMapDataDescription).toString());
    }
    // Connected only after the editors are filled: otherwise showing the node's values would at
    // once write them back into it.
    connect(_nameEdit, &QLineEdit::textChanged, this, &CustomizeMapNodePropertyWidget::onNameEditTextChanged);
    connect(_imageFileEdit, &QLineEdit::textChanged, this, &CustomizeMapNodePropertyWidget::onImageFileEditTextChanged);
    connect(_discriptionEdit, &QTextEdit::textChanged, this,
            &CustomizeMapNodePropertyWidget::onDiscriptionEditTextChanged);
    connect(_previewBtn, &QPushButton::clicked, this, &CustomizeMapNodePropertyWidget::onPreviewBtnClicked);
}

void CustomizeMapNodePropertyWidget::onNameEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataDisplayName, _nameEdit->text());
}

void CustomizeMapNodePropertyWidget::onImageFileEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataImagePath, _imageFileEdit->text());
}

void CustomizeMapNodePropertyWidget::onDiscriptionEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataDescription, _discriptionEdit->toPlainText());
}

void CustomizeMapNodePropertyWidget::onPreviewBtnClicked()
{
    const QString path =
        DialogService::current().chooseOpenFile(this, tr("Open File"), QDir::currentPath(), tr("Images (*.png *.jpg)"));
    // A cancelled dialog returns an empty path and leaves the present picture. Otherwise setText
    // emits textChanged, and onImageFileEditTextChanged stores the path in the node, if there is
    // one.
    if (!path.isEmpty())
        _imageFileEdit->setText(path);
}
