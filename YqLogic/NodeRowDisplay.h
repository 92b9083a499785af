// What a client tree or list model shows of a row that is a shared-data
// tree node: the role answers (left, vertically centred text, the node's
// name, its skin icon through ModelServices), its flags and its drag. A
// model names the look of its kind of tree, one of the presets below,
// changing a part of it only where it answers differently on purpose, and
// keeps its rows itself. GUI thread only, like the models.
#pragma once

#include "YqLogicGlobal.h"

#include <QIcon>
#include <QModelIndexList>
#include <QString>
#include <QVariant>
#include <QtCore/qnamespace.h>

class CTreeNodeInfo;
class QMimeData;

class YQLOGIC_EXPORT NodeRowDisplay {
public:
    // The name of a node (never null), fixed texts translated in context.
    using NameOf = QString (*)(CTreeNodeInfo* node, const char* context);
    // The node's picture in the skin's "Logic" folder; null for none.
    using IconOf = const char* (*)(CTreeNodeInfo* node);
    // The flags of a node that is not null.
    using FlagsOf = Qt::ItemFlags (*)(CTreeNodeInfo* node);

    struct Look {
        NameOf name;
        IconOf icon;
        FlagsOf flags;
    };

    // Servers, devices and channels with the additional items (HTML page,
    // image, carousel, e-map, hot spot); every item but servers and
    // devices is dragged.
    static Look summaryLook();
    // Servers, devices and channels; only channels are selected and dragged.
    static Look deviceTreeLook();
    // View groups, their groups and views; groups and views are renamed.
    static Look viewGroupLook();

    // context is the translation context of the look's fixed texts.
    NodeRowDisplay(const Look& look, const char* context);

    // Nothing for a null node or another role.
    QVariant data(CTreeNodeInfo* node, int role) const;
    QString name(CTreeNodeInfo* node) const;
    QIcon icon(CTreeNodeInfo* node) const;
    // No flags for a null node.
    Qt::ItemFlags flags(CTreeNodeInfo* node) const;

    // The node an index of a node model points at; null when invalid.
    static CTreeNodeInfo* nodeAt(const QModelIndex& index);
    // A drag of the first index's node in the "pointer/CTreeNodeInfo"
    // format; null without indexes.
    static QMimeData* mimeData(const QModelIndexList& indexes);

private:
    Look _look;
    const char* _context;
};
