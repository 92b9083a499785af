#include "EMapTreeMapNode.h"

#include "CustomizeMapNodePropertyWidget.h"
#include "GisMapNodePropertyWidget.h"
#include "ModelServices.h"
#include "PictureLoader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QSaveFile>

#include <sharedata/CClient.h>

#include <algorithm>
#include <new>

namespace {

QString privateFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic/");
}

// A map GUID names a file of the private folder: letters, digits and the
// GUID punctuation only, so it can never leave the folder.
bool isGuidText(const QString& guid)
{
    if (guid.isEmpty())
        return false;
    for (QChar c : guid) {
        bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
                  c == QLatin1Char('{') || c == QLatin1Char('}');
        if (!ok)
            return false;
    }
    return true;
}

QString text(const char* field, size_t width)
{
    return QString::fromStdString(qd::readText(field, width));
}

template <size_t N>
QString text(const char (&field)[N])
{
    return text(field, N);
}

template <size_t N>
void setText(char (&field)[N], const QString& value)
{
    qd::writeText(field, value.toUtf8().toStdString());
}

template <size_t N>
void setLocalText(char (&field)[N], const QString& value)
{
    qd::writeText(field, value.toLocal8Bit().toStdString());
}

QString coordinateText(double value)
{
    return QString(QStringLiteral("%1")).arg(value);
}

constexpr QFileDevice::Permissions kReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;

// Private pictures are written beside their place and renamed over it in one
// step: other clients run from the same program folder share the pictures,
// and must find the old picture or the new one, never none or half of one.
// The copy is readable by no one who could not read its source: the folder
// may be open to every user of the computer.
bool copyInOneStep(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Before any byte is written: the new file starts with the folder's
    // usual permissions.
    if (!out.setPermissions(out.permissions() & in.permissions() & kReadWrite))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(64 * 1024);
        if (block.isEmpty() || out.write(block) != block.size())
            return false;
    }
    return out.commit();
}

bool saveInOneStep(const QPixmap& picture, const QString& target, const QString& format)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!picture.save(&out, format.toLatin1().constData()))
        return false;
    return out.commit();
}

} // namespace

EMapTreeMapNode::EMapTreeMapNode(EMapTree* tree, const QD_EMAP_INFO& info) : EMapTreeNode(tree), _info(info)
{
    _info.imageData = nullptr;
    _copy_map_image_to_private(text(_info.imagePath));
}

EMapTreeMapNode::~EMapTreeMapNode() = default;

QString EMapTreeMapNode::privatePath(const QString& suffix) const
{
    const QString guid = text(_info.mapGuid);
    if (!isGuidText(guid))
        return QString();
    return privateFolder() + guid + QLatin1Char('.') + suffix;
}

void EMapTreeMapNode::_copy_map_image_to_private(const QString& path)
{
    QDir().mkpath(privateFolder());
    if (!QFile::exists(path))
        return;
    const QString target = privatePath(QFileInfo(path).suffix());
    if (target.isEmpty()) {
        qDebug() << "map picture not imported: the map GUID is no file name";
        return;
    }
    if (QFile::exists(target) && QFileInfo(target) == QFileInfo(path))
        return;
    // A record may name any file of this computer; only a picture the map
    // can show is copied where other users may find it.
    const PictureLoader::Result picture = PictureLoader::load(path, nullptr);
    if (picture != PictureLoader::Loaded) {
        qWarning().noquote() << QStringLiteral("map picture not imported: \"%1\" is %2")
                                    .arg(path, picture == PictureLoader::TooLarge
                                                   ? QStringLiteral("a picture too large to show")
                                                   : QStringLiteral("no picture"));
        return;
    }
    // No older copy may stand in for a picture that could not be copied: the
    // picture is fetched from the server instead.
    if (!copyInOneStep(path, target))
        QFile::remove(target);
    setLocalText(_info.imagePath, target);
    if (_pixmap)
        loadPicture(target);
}

int EMapTreeMapNode::_nodeType_helper()
{
    return nodeData(EMapDataNodeType).toInt();
}

void EMapTreeMapNode::fetchPicture()
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;
    QD_EMAP_INFO request;
    qd::zeroFill(request);
    std::memcpy(request.mapGuid, _info.mapGuid, sizeof(request.mapGuid));
    request.imageType = _info.imageType;
    const int room = std::max(_info.imageSize, 0);
    std::unique_ptr<uint8_t[]> buffer;
    if (room > 0) {
        buffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(room)]);
        if (buffer) {
            request.imageData = buffer.get();
            request.imageSize = room;
        }
    }
    int result = client->DownloadEMapPicture(&request, 1);
    qDebug() << QStringLiteral("ret:%1,size:%2").arg(result).arg(request.imageSize);
    if (result < 0 || !buffer)
        return;
    // The library may report more than the buffer holds.
    const int size = std::clamp(request.imageSize, 0, room);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(buffer.get()), size);
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImage image;
    if (PictureLoader::load(&device, &image) != PictureLoader::Loaded)
        return;
    *_pixmap = QPixmap::fromImage(image);
    QString suffix = QFileInfo(text(_info.imagePath)).suffix();
    if (suffix.isEmpty()) {
        device.seek(0);
        suffix = QString::fromLatin1(QImageReader::imageFormat(&device));
    }
    // Saved only into the private folder, whatever path the record names.
    const QString target = privatePath(suffix);
    if (target.isEmpty() || !saveInOneStep(*_pixmap, target, suffix))
        return;
    setLocalText(_info.imagePath, target);
}

// Read within the picture reader's limits: the page waits for it.
bool EMapTreeMapNode::loadPicture(const QString& path)
{
    QImage image;
    if (PictureLoader::load(path, &image) != PictureLoader::Loaded) {
        *_pixmap = QPixmap();
        return false;
    }
    *_pixmap = QPixmap::fromImage(image);
    return true;
}

QPixmap EMapTreeMapNode::picture()
{
    if (!_pixmap)
        _pixmap = std::make_unique<QPixmap>();
    if (!_pixmap->isNull())
        return *_pixmap;
    const QString path = text(_info.imagePath);
    if (QFile::exists(path)) {
        loadPicture(path);
        return *_pixmap;
    }
    // A copy fetched on an earlier run sits under the map's own name.
    const QString fetched = privatePath(QFileInfo(path).suffix());
    if (!fetched.isEmpty() && QFile::exists(fetched) && loadPicture(fetched)) {
        setLocalText(_info.imagePath, fetched);
        return *_pixmap;
    }
    fetchPicture();
    return *_pixmap;
}

QVariant EMapTreeMapNode::nodeData(EMapTreeNodeDataType kind)
{
    switch (kind) {
    case EMapDataPos:
        return QPointF(text(_info.posX).toDouble(), text(_info.posY).toDouble());
    case EMapDataNodeType:
        if (_info.parentMapGuid[0] != '\0')
            return static_cast<int>(EMapNodeHotRegion);
        return static_cast<int>(_info.mapType == QD_EMAP_GIS ? EMapNodeGisMap : EMapNodePictureMap);
    case EMapDataIcon: {
        const int type = _nodeType_helper();
        const char* file = type == EMapNodePictureMap ? "customize-map.png"
                           : type == EMapNodeGisMap   ? "gis-map.png"
                                                      : "hot-region.png";
        return ModelServices::pixmap(QStringLiteral("EMap"), QString::fromLatin1(file));
    }
    case EMapDataImage:
        return picture();
    case EMapDataImagePath:
        return text(_info.imagePath);
    case EMapDataDisplayName:
    case EMapDataDescription:
        return text(_info.mapName);
    case EMapDataPropertyWidget: {
        QWidget* widget = nullptr;
        if (_nodeType_helper() == EMapNodeGisMap)
            widget = new GisMapNodePropertyWidget(this, nullptr);
        else
            widget = new CustomizeMapNodePropertyWidget(this, nullptr);
        return static_cast<qlonglong>(reinterpret_cast<quintptr>(widget));
    }
    case EMapDataGuid:
        return text(_info.mapGuid);
    case EMapDataCityName:
        return text(_info.cityName);
    case EMapDataZoom:
        return _info.zoom;
    case EMapDataRecord:
        return QVariant::fromValue(_info);
    default:
        return QVariant();
    }
}

void EMapTreeMapNode::setNodeData(EMapTreeNodeDataType kind, const QVariant& value)
{
    if (isSettingNodeData())
        return;
    beginSetNodeData();
    bool accepted = true;
    switch (kind) {
    case EMapDataPos: {
        const QPointF point = value.toPointF();
        setText(_info.posX, coordinateText(point.x()));
        setText(_info.posY, coordinateText(point.y()));
        emit centerAndZoomChanged(this, point, _info.zoom);
        break;
    }
    case EMapDataImagePath:
        _copy_map_image_to_private(value.toString());
        emit imagePathChanged(this);
        break;
    case EMapDataDisplayName: {
        const QString name = value.toString();
        setText(_info.mapName, name);
        emit displayNameChanged(this, name);
        break;
    }
    case EMapDataCityName:
        setText(_info.cityName, value.toString());
        break;
    case EMapDataZoom: {
        _info.zoom = value.toInt();
        const QPointF centre(text(_info.posX).toDouble(), text(_info.posY).toDouble());
        emit centerAndZoomChanged(this, centre, _info.zoom);
        break;
    }
    case EMapDataRefGuid:
    case EMapDataGuid:
    case EMapDataRecord:
        break;
    default:
        // Read-only kinds and unknown values: nothing stored, not marked.
        accepted = static_cast<int>(kind) > EMapDataRecord;
        break;
    }
    if (accepted)
        setNodeDataStatus(EMapStatusModified);
    endSetNodeData();
}
