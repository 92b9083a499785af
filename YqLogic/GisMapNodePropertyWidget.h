// Editor of a GIS map: name, longitude and latitude of the centre, zoom.
// Typed changes are written into the node at once; a centre moved
// elsewhere shows up in the editors without being written back.
#pragma once

#include "YqLogicGlobal.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QPointF>
#include <QTextEdit>
#include <QWidget>

class EMapTreeNode;

class YQLOGIC_EXPORT GisMapNodePropertyWidget : public QWidget {
    Q_OBJECT
public:
    explicit GisMapNodePropertyWidget(EMapTreeNode* node, QWidget* parent = nullptr);
    ~GisMapNodePropertyWidget() override;

    QLineEdit* _nameEdit;
    QLineEdit* _cityNameEdit;    // hidden, not in the layout
    QLineEdit* _xPosEdit;
    QLineEdit* _yPosEdit;
    QLineEdit* _zoomEdit;
    QTextEdit* _discriptionEdit; // hidden, not in the layout
    EMapTreeNode* _node;

protected slots:
    void onNameEditTextChanged();
    void onCityNameEditTextChanged();
    void onXPosEditTextChanged();
    void onYPosEditTextChanged();
    void onZoomEditTextChanged();
    void onDiscriptionEditTextChanged();
    void onEMapTreeNodeCenterAndZoomChanged(EMapTreeNode* target, const QPointF& pos, int zoom);

private:
    void _init();
    void showCentreAndZoom(EMapTreeNode* node);
    void writeCentre();
};
