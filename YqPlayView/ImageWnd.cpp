/*
 * Shows one local picture stretched over the window, or a text when it cannot. A path arrives
 * through setNode or from the property panel, and both end in showImage, which keeps it in
 * _imagePath and starts a decode; the result comes back on the GUI thread to showDecoded.
 * _decoding points at the current request and is null when none runs. updateViewItemNode passes on
 * the kept path, so the node has to be set before the view item is updated.
 */
#include "ImageWnd.h"

#include "CellItemWriter.h"
#include "ImageWndProperty.h"

#include <DialogService.h>
#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QPixmap>

ImageWnd::ImageWnd(QWidget* parent) : QLabel(parent)
{
    _infoLabel = new QLabel(this);
    _infoLabel->setObjectName(QStringLiteral("infoLabel"));
    // Paths come from the server's records: never read them as markup.
    _infoLabel->setTextFormat(Qt::PlainText);
    _infoLabel->setText(tr("Information"));
    _infoLabel->setAlignment(Qt::AlignCenter);
    _infoLabel->setWordWrap(true);
    _infoLabel->hide();
}

ImageWnd::~ImageWnd() = default;

void ImageWnd::setTab(YQ::TabType tab)
{
    _tab = tab;
}

void ImageWnd::setState(YQ::StateType state)
{
    _state = state;
}

void ImageWnd::init(YQ::TabType, YQ::StateType, void*)
{
}

void ImageWnd::unInit(void*)
{
}

void ImageWnd::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    IChild::setNode(initNode, viewItemNode);
    // A null initNode leaves the present picture alone. For an image node getFileName opens the
    // file chooser, so this call can last as long as the dialog.
    if (initNode != nullptr)
        showImage(getFileName(initNode));
}

bool ImageWnd::canDrop(CTreeNodeInfo* node)
{
    if (_state != YQ::SettingState && node != nullptr && node->GetTreeNodeType() == TreeNodeType_Image)
        return true;
    return IChild::canDrop(node);
}

QWidget* ImageWnd::createPropertyWidget()
{
    auto* panel = new ImageWndProperty();
    panel->init(this);
    return panel;
}

void ImageWnd::setPos(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
    _infoLabel->setGeometry(x, y, w, h);
}

void ImageWnd::setShow(bool show)
{
    setVisible(show);
}

void ImageWnd::safeDelete()
{
    hide();
    setGeometry(0, 0, 0, 0);
    // Deletion waits for the event loop, so calls of this window still on the stack can finish;
    // hiding it first takes it off the cell at once.
    deleteLater();
}

int ImageWnd::type()
{
    return QD_PICTURE_VIEW_ITEM;
}

void ImageWnd::updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason)
{
    CellItemWriter::write(viewItemNode, _viewItemNode, _state == YQ::SettingState, reason, QD_PICTURE_VIEW_ITEM, &_imagePath);
}

void ImageWnd::showImage(const QString& path)
{
    _imagePath = path;
    // With a.png still decoding, a call for b.png cuts the first watcher off, so a late a.png
    // cannot replace b.png and imageShown comes for b.png alone.
    if (_decoding != nullptr) {
        // Its result is not wanted any more; the worker ends on its own.
        _decoding->disconnect(this);
        _decoding->deleteLater();
        _decoding = nullptr;
    }
    // An empty path or a folder ends here too; imageShown is then emitted before this call
    // returns.
    if (!QFileInfo(path).isFile()) {
        showMissing(path);
        emit imageShown(path);
        return;
    }
    auto* watcher = new QFutureWatcher<PictureLoader::Picture>(this);
    _decoding = watcher;
    // Connected before setFuture, so a decode that ends quickly is not missed. _decoding is
    // cleared before showDecoded, so a slot on imageShown finds decoding() false and can ask for
    // another picture.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        _decoding = nullptr;
        watcher->deleteLater();
        showDecoded(path, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&PictureLoader::read, path));
}

void ImageWnd::showDecoded(const QString& path, const PictureLoader::Picture& picture)
{
    if (picture.result == PictureLoader::TooLarge) {
        showMissing(path);
        emit imageShown(path);
        return;
    }
    clear();
    // Stretched over the whole cell, the aspect ratio not kept.
    setScaledContents(true);
    // The worker delivers an image and the pixmap is made here, since pixmaps belong to the GUI
    // thread. Any other result that gets this far leaves the window empty.
    if (picture.result == PictureLoader::Loaded)
        setPixmap(QPixmap::fromImage(picture.image));
    _infoLabel->hide();
    emit imageShown(path);
}

void ImageWnd::showMissing(const QString& path)
{
    // What was shown before stays behind the message.
    _infoLabel->setText(tr("The file\"") + path + tr("\"does not exist or is not an effective image type!"));
    _infoLabel->show();
}

QString ImageWnd::getFileName(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return QString();
    if (node->GetTreeNodeType() == TreeNodeType_Image) {
        return DialogService::current().chooseOpenFile(this, tr("Open image"), QStringLiteral(" "),
                                                       tr("Image File(*.bmp *.jpeg *.jpg *.gif *.png);;All File(*.*)"));
    }
    const QD_VIEW_ITEM_RECORD* item = node->GetViewItem();
    if (node->GetTreeNodeType() == TreeNodeType_ViewItem && item != nullptr && item->itemKind == QD_PICTURE_VIEW_ITEM)
        return QString::fromStdString(qd::readText(item->itemText));
    return QString();
}
