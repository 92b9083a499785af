/*
 * Draws one tree node as an icon with a name and keeps node and item in step. Signals from the
 * node drive the item: a rename measures it again, a click selects it through the scene. Moves go
 * the other way, as itemChange bounds the new position and stores it in the node. Name, rectangle
 * and icon are kept here, so painting never asks the node.
 */
#include "MyGraphicsItem.h"

#include "MyGraphicsScene.h"

#include <EMapTreeNode.h>

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace emap_page {

namespace {

constexpr int kIconSize = 25;
constexpr int kHeight = 25;

QPen framePen(const QColor& colour)
{
    return QPen(QBrush(colour), 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

MyGraphicsItem::MyGraphicsItem(EMapTreeNode* node, const QFont& font) : QGraphicsObject(nullptr), m_node(node), m_font(font)
{
    setAcceptHoverEvents(true);
    if (node != nullptr) {
        connect(node, &EMapTreeNode::displayNameChanged, this, &MyGraphicsItem::onNodeDisplayNameChanged);
        connect(node, &EMapTreeNode::clicked, this, &MyGraphicsItem::onNodeClicked);
        const QPixmap icon = node->nodeData(EMapDataIcon).value<QPixmap>();
        if (!icon.isNull())
            m_icon = icon.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    readName();
}

MyGraphicsItem::~MyGraphicsItem() = default;

QGraphicsItem::GraphicsItemFlags MyGraphicsItem::flagsFor(int state)
{
    // Qt reports position changes to itemChange only with ItemSendsGeometryChanges set. In other
    // states setPos therefore moves the item without bounding it or writing to the node.
    if (state == YQ::SettingState)
        return ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges;
    return ItemIsSelectable | ItemIsFocusable;
}

void MyGraphicsItem::readName()
{
    m_name = m_node != nullptr ? m_node->nodeData(EMapDataDisplayName).toString() : QString();
    setObjectName(m_name);
    int width = kIconSize;
    if (!m_name.isEmpty()) {
        QString measured = m_name;
        // A space is measured as wide as an "a", and the extra "aa" leaves room for the gap
        // between icon and text. A text measuring 60 gives a width of 85 and a rectangle from -42
        // to 43; an empty name leaves the bare icon, -12 to 13.
        measured.replace(QLatin1Char(' '), QLatin1Char('a'));
        width += QFontMetrics(m_font).horizontalAdvance(measured + QStringLiteral("aa"));
    }
    m_rect = QRectF(-(width / 2), -12, width, kHeight);
}

QRectF MyGraphicsItem::boundingRect() const
{
    return m_rect;
}

void MyGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRect r = option->rect;
    if (!m_icon.isNull())
        painter->drawPixmap(QRect(r.left(), r.top(), kIconSize, r.height()), m_icon);
    // QRect corners are inclusive, so left + 24 makes the frame 25 wide, like the icon.
    const QRect frame(QPoint(r.left(), r.top()), QPoint(r.left() + kIconSize - 1, r.bottom()));
    if (m_hovered) {
        painter->save();
        painter->setPen(framePen(QColor(51, 153, 255)));
        painter->drawRect(frame);
        painter->restore();
    }
    // Drawn after the hover frame, so red covers blue when both apply.
    if (isSelected()) {
        painter->save();
        painter->setPen(framePen(QColor(255, 0, 0)));
        painter->drawRect(frame);
        painter->restore();
    }
    painter->drawText(QRect(r.left() + 27, r.top(), r.width() - 27, r.height()), Qt::AlignLeft | Qt::AlignHCenter,
                      m_name);
}

QVariant MyGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // An item not yet in a scene has no bounds to obey: its position passes unchanged and the node
    // is not written.
    if (change != ItemPositionChange || scene() == nullptr)
        return QGraphicsObject::itemChange(change, value);
    QPointF p = value.toPointF();
    const QRectF scene = this->scene()->sceneRect();
    const double hw = static_cast<int>(0.5 * m_rect.width());
    const double hh = static_cast<int>(0.5 * m_rect.height());
    const double left = scene.left() + hw;
    const double top = scene.top() + hh;
    const double right = scene.right();
    const double bottom = scene.bottom() - hh;
    // For a scene of 800 x 600 around (0,0) and an item of 85 x 25, x is held to -358..400 and y
    // to -288..288, so (-390, 100) becomes (-358, 100). Should the scene be too small for both
    // limits, right and bottom win because min comes last.
    if (p.x() < left || p.x() > right || p.y() < top || p.y() > bottom) {
        p.setX(std::min(std::max(p.x(), left), right));
        p.setY(std::min(std::max(p.y(), top), bottom));
    }
    if (m_node != nullptr)
        m_node->setNodeData(EMapDataPos, p);
    // Qt moves the item to the returned point, so node and item get the same value.
    return p;
}

void MyGraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = true;
    QGraphicsObject::hoverEnterEvent(event);
}

void MyGraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    QGraphicsObject::hoverLeaveEvent(event);
}

void MyGraphicsItem::onNodeDisplayNameChanged(EMapTreeNode*, const QString&)
{
    // Has to come before readName changes the rectangle, or the scene would keep indexing the item
    // by its old bounds.
    prepareGeometryChange();
    readName();
    update();
}

void MyGraphicsItem::onNodeClicked()
{
    if (auto* owner = qobject_cast<MyGraphicsScene*>(scene()))
        owner->selectItem(this);
}

} // namespace emap_page
