/*
 * Shows a map node's values in line editors and stores edits in the node as they are typed. The
 * constructor builds the editors and the grid, then fills them from the node and connects the
 * signals. From then on each editor's change goes through its slot into the node, while a centre
 * or zoom change reported by the node fills the position and zoom editors again. Longitude and
 * latitude share one stored point and therefore one write method.
 */
#include "GisMapNodePropertyWidget.h"

#include "EMapTreeNode.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QString coordinateText(double value)
{
    return QString(QStringLiteral("%1")).arg(value);
}

} // namespace

// The node may be null, which leaves the editors empty and their slots without effect. It is not
// owned, and the slots use the plain pointer, so it must live as long as the editors can change.
GisMapNodePropertyWidget::GisMapNodePropertyWidget(EMapTreeNode* node, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()),
      _nameEdit(new QLineEdit(nullptr)),
      _cityNameEdit(new QLineEdit(nullptr)),
      _xPosEdit(new QLineEdit(nullptr)),
      _yPosEdit(new QLineEdit(nullptr)),
      _zoomEdit(new QLineEdit(nullptr)),
      _discriptionEdit(new QTextEdit(nullptr)),
      _node(node)
{
    // An editor does not take ownership of its validator, so the widget is made the parent. No
    // range is set for the two coordinates.
    _xPosEdit->setValidator(new QDoubleValidator(this));
    _yPosEdit->setValidator(new QDoubleValidator(this));
    auto* zoomValidator = new QIntValidator(this);
    zoomValidator->setRange(3, 19);
    _zoomEdit->setValidator(zoomValidator);
    // Owned by the widget although they are never shown.
    _cityNameEdit->setParent(this);
    _cityNameEdit->hide();
    _discriptionEdit->setParent(this);
    _discriptionEdit->hide();
    auto* layout = new QGridLayout(nullptr);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Name"), nullptr), 0, 0);
    layout->addWidget(_nameEdit, 0, 1);
    layout->addWidget(new QLabel(tr("Longitude"), nullptr), 1, 0);
    layout->addWidget(_xPosEdit, 1, 1);
    layout->addWidget(new QLabel(tr("Latitude"), nullptr), 2, 0);
    layout->addWidget(_yPosEdit, 2, 1);
    layout->addWidget(new QLabel(tr("Zoom") + QStringLiteral("\n(3~19)"), nullptr), 3, 0);
    layout->addWidget(_zoomEdit, 3, 1);
    // Makes this widget the parent of the laid out editors and labels, which were all created
    // without one.
    setLayout(layout);
    _init();
}

GisMapNodePropertyWidget::~GisMapNodePropertyWidget() = default;

// Fills the editors before their signals are connected, so showing the node's values for the first
// time does not write them back into it.
void GisMapNodePropertyWidget::_init()
{
    if (_node != nullptr) {
        _nameEdit->setText(_node->nodeData(EMapDataDisplayName).toString());
        _cityNameEdit->setText(_node->nodeData(EMapDataCityName).toString());
        showCentreAndZoom(_node);
        _discriptionEdit->setPlainText(_node->nodeData(EMapDataDescription).toString());
        connect(_node, &EMapTreeNode::centerAndZoomChanged, this,
                &GisMapNodePropertyWidget::onEMapTreeNodeCenterAndZoomChanged);
    }
    connect(_nameEdit, &QLineEdit::textChanged, this, &GisMapNodePropertyWidget::onNameEditTextChanged);
    // The hidden editors are connected like the visible ones: a text set on them by code reaches
    // the node as well.
    connect(_cityNameEdit, &QLineEdit::textChanged, this, &GisMapNodePropertyWidget::onCityNameEditTextChanged);
    connect(_xPosEdit, &QLineEdit::textChanged, this, &GisMapNodePropertyWidget::onXPosEditTextChanged);
    connect(_yPosEdit, &QLineEdit::textChanged, this, &GisMapNodePropertyWidget::onYPosEditTextChanged);
    connect(_zoomEdit, &QLineEdit::textChanged, this, &GisMapNodePropertyWidget::onZoomEditTextChanged);
    connect(_discriptionEdit, &QTextEdit::textChanged, this, &GisMapNodePropertyWidget::onDiscriptionEditTextChanged);
}

void GisMapNodePropertyWidget::showCentreAndZoom(EMapTreeNode* node)
{
    const QPointF centre = node->nodeData(EMapDataPos).toPointF();
    _xPosEdit->setText(coordinateText(centre.x()));
    _yPosEdit->setText(coordinateText(centre.y()));
    _zoomEdit->setText(node->nodeData(EMapDataZoom).toString());
}

void GisMapNodePropertyWidget::onNameEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataDisplayName, _nameEdit->text());
}

void GisMapNodePropertyWidget::onCityNameEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataCityName, _cityNameEdit->text());
}

// The node keeps the centre as one point, so a change to either coordinate reads both editors.
// Text that is not a number counts as 0: with the longitude cleared and 39.9 as latitude, the
// point is (0, 39.9).
void GisMapNodePropertyWidget::writeCentre()
{
    if (_node == nullptr)
        return;
    const QPointF typed(_xPosEdit->text().toDouble(), _yPosEdit->text().toDouble());
    // An edit that leaves the value the same, such as 12.5 becoming 12.50, does not touch the
    // node.
    if (typed != _node->nodeData(EMapDataPos).toPointF())
        _node->setNodeData(EMapDataPos, typed);
}

void GisMapNodePropertyWidget::onXPosEditTextChanged()
{
    writeCentre();
}

void GisMapNodePropertyWidget::onYPosEditTextChanged()
{
    writeCentre();
}

// The signal comes with each edit, unfinished text included: typing 15 stores 1 and then 15, and
// an emptied editor stores 0.
void GisMapNodePropertyWidget::onZoomEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataZoom, _zoomEdit->text().toInt(nullptr, 10));
}

void GisMapNodePropertyWidget::onDiscriptionEditTextChanged()
{
    if (_node != nullptr)
        _node->setNodeData(EMapDataDescription, _discriptionEdit->toPlainText());
}

// Reads the values from the node that sent the signal, so the ones the signal carries are not
// used.
void GisMapNodePropertyWidget::onEMapTreeNodeCenterAndZoomChanged(EMapTreeNode* target, const QPointF&, int)
{
    if (target != nullptr)
        showCentreAndZoom(target);
}
