/*
 * Builds a read-only path field with a browse button and applies a chosen file to the picture
 * window. init fills the field from the window's node; a click then sends the new path to the
 * field, the window and the view item's record, and reports the change to the view group model.
 * The window is held by a QPointer, so the click handler asks windowUsable both before and after
 * the chooser.
 */
#include "ImageWndProperty.h"

#include "ImageWnd.h"

#include <DialogService.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ImageWndProperty::ImageWndProperty(QWidget* parent) : QWidget(parent)
{
    _pathEdit = new QLineEdit();
    _pathEdit->setReadOnly(true);
    _browseBtn = new QPushButton(tr("Browse..."));
    _browseBtn->setFixedSize(80, 22);

    auto* pathRow = new QHBoxLayout();
    pathRow->addWidget(new QLabel(tr("File path:")));
    pathRow->addWidget(_pathEdit);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(_browseBtn);
    auto* column = new QVBoxLayout();
    column->addLayout(pathRow);
    column->addLayout(buttonRow);
    setLayout(column);

    connect(_browseBtn, &QPushButton::clicked, this, &ImageWndProperty::onPreviewBtnClicked);
}

ImageWndProperty::~ImageWndProperty() = default;

void ImageWndProperty::init(ImageWnd* wnd)
{
    _wnd = wnd;
    if (wnd == nullptr || wnd->initNode() == nullptr)
        return;
    CTreeNodeInfo* node = wnd->initNode();
    // For an image node the path is the one the window was last asked to show; for a view item it
    // is the text stored in the record. Other nodes leave the field as it was.
    if (node->GetTreeNodeType() == TreeNodeType_Image) {
        _pathEdit->setText(wnd->imagePath());
    } else if (node->GetTreeNodeType() == TreeNodeType_ViewItem && node->GetViewItem() != nullptr) {
        _pathEdit->setText(QString::fromStdString(qd::readText(node->GetViewItem()->itemText)));
    }
}

bool ImageWndProperty::windowUsable() const
{
    // _wnd turns null by itself when the window is destroyed. The view item is checked as well
    // because the chosen path is written into it.
    return _wnd != nullptr && _wnd->viewItemNode() != nullptr && _wnd->viewItemNode()->GetViewItem() != nullptr;
}

void ImageWndProperty::onPreviewBtnClicked()
{
    if (!windowUsable())
        return;
    const QString path = DialogService::current().chooseOpenFile(
        this, tr("Select image file"), QStringLiteral(" "), tr("Image file(*.png *.jpg *.jpeg *.bmp);;All file(*.*)"));
    // The chooser turns the event loop: the window may have gone meanwhile.
    if (path.isEmpty() || !windowUsable())
        return;
    _pathEdit->setText(path);
    _wnd->showImage(path);
    qd::writeText(_wnd->viewItemNode()->GetViewItem()->itemText, path.toStdString());
    yqViewGroupListModel()->setDataChanged();
}
