// A camera or region on the picture map: its icon with its name beside it,
// centred on its position. Moved in the edit state, it stays inside the
// scene rectangle (on the right only its position must) and writes its
// position into its node. A dotted blue frame marks hover, a red one the
// selection.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <EMapTreeNode.h>

#include <QFont>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPointer>


namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT MyGraphicsItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 7 };

    // Names are measured with font.
    MyGraphicsItem(EMapTreeNode* node, const QFont& font);
    ~MyGraphicsItem() override;

    // Flags of the edit state (movable, selectable, focusable, geometry
    // changes: 0x807) or of any other (selectable, focusable: 6).
    static GraphicsItemFlags flagsFor(int state);

    EMapTreeNode* node() const { return m_node; }
    QString displayName() const { return m_name; }
    bool isHovered() const { return m_hovered; }

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void onNodeDisplayNameChanged(EMapTreeNode* node, const QString& name);
    void onNodeClicked();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void readName();

    QPointer<EMapTreeNode> m_node;
    bool m_hovered = false;
    QFont m_font;
    // Read from the node once and again on each rename: a camera's name is
    // looked up in the shared-data library.
    QString m_name;
    QRectF m_rect;
    QPixmap m_icon;
};

} // namespace emap_page
