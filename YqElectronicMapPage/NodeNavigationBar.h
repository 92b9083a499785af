// The breadcrumb in the map page's header: a button for the shown map node
// and for each of its ancestors up to the tree's root, the root first; a
// click on an ancestor asks the page to open it.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <EMapTreeNode.h>

#include <QFrame>
#include <QPointer>

#include <vector>

class QHBoxLayout;
class QSpacerItem;

namespace emap_page {

class NodeNavigationBarButton;

class YQELECTRONICMAPPAGE_EXPORT NodeNavigationBar : public QFrame
{
    Q_OBJECT

public:
    explicit NodeNavigationBar(QWidget* parent = nullptr);
    ~NodeNavigationBar() override;

    // Null empties the bar.
    void setCurShowMapNode(EMapTreeNode* node);

    EMapTreeNode* curMapNode() const { return m_curMapNode; }
    // From the shown node up to the root.
    const std::vector<NodeNavigationBarButton*>& buttons() const { return m_buttons; }

signals:
    void mapNodeClicked(EMapTreeNode* mapNode);

public slots:
    void onBtnClicked(NodeNavigationBarButton* sender);

private:
    void clear();

    QPointer<EMapTreeNode> m_curMapNode;
    std::vector<NodeNavigationBarButton*> m_buttons;
    QHBoxLayout* m_layout = nullptr;
    // Owned here while out of the layout.
    QSpacerItem* m_spacer = nullptr;
    bool m_spacerInLayout = false;
};

} // namespace emap_page
