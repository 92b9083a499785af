// One button of the map page's breadcrumb: a node of the shown map's path,
// labelled with its name.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <EMapTreeNode.h>

#include <QPointer>
#include <QPushButton>


namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT NodeNavigationBarButton : public QPushButton
{
    Q_OBJECT

public:
    NodeNavigationBarButton(EMapTreeNode* node, QWidget* parent = nullptr);
    ~NodeNavigationBarButton() override;

    // Null once the tree has freed the node.
    EMapTreeNode* node() const { return m_node; }

signals:
    void clicked(NodeNavigationBarButton* sender);

public slots:
    void onClicked();
    void onNodeDisplayNameChanged(EMapTreeNode* node, const QString& name);

private:
    QPointer<EMapTreeNode> m_node;
};

} // namespace emap_page
