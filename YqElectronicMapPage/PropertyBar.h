// The right column of the map page: in the edit state the property editor
// of the node chosen last (a map, region or item), made by the node and
// editing it directly; hidden and empty in every other state.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <EMapTreeNode.h>

#include <IClientUiElement.h>

#include <QFrame>
#include <QPointer>

class QVBoxLayout;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT PropertyBar : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit PropertyBar(QWidget* parent = nullptr);
    ~PropertyBar() override;

    // 34 and 36 show the editor of their node, 35 and 37 remove it.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setState(YQ::StateType state) override;

    QWidget* propertyWidget() const { return m_propertyWidget; }
    EMapTreeNode* curNode() const { return m_curNode; }

private:
    void showNode(EMapTreeNode* node);
    void removePropertyWidget();

    QVBoxLayout* m_propertyLayout = nullptr;
    QPointer<QWidget> m_propertyWidget;
    QPointer<EMapTreeNode> m_curNode;
};

} // namespace emap_page
