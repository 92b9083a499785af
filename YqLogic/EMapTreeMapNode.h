// A map of the e-map tree: a picture map, a GIS map or a hot region inside
// another map, holding its own copy of the map record. Its picture is kept
// as a private copy in emap/pic/ beside the program, named after the map's
// GUID, and fetched from the server when that folder lacks it. Only a file
// that reads as a picture within the picture reader's limits is copied, and
// the copy is never readable by more users than its source.
#pragma once

#include "EMapTreeNode.h"

#include <QPixmap>

#include <memory>

class EMapTreeMapNode : public EMapTreeNode {
    Q_OBJECT
public:
    // Imports the record's picture into the private folder.
    EMapTreeMapNode(EMapTree* tree, const QD_EMAP_INFO& info);
    ~EMapTreeMapNode() override;

    QVariant nodeData(EMapTreeNodeDataType kind) override;
    void setNodeData(EMapTreeNodeDataType kind, const QVariant& value) override;

private:
    void _copy_map_image_to_private(const QString& path);
    int _nodeType_helper();
    QPixmap picture();
    // The picture object holds the file's picture, or nothing.
    bool loadPicture(const QString& path);
    // emap/pic/<guid>.<suffix> beside the program; empty when the map's
    // GUID holds anything but GUID characters.
    QString privatePath(const QString& suffix) const;
    void fetchPicture();

    QD_EMAP_INFO _info;
    std::unique_ptr<QPixmap> _pixmap;
};
