// The electronic map page: the operator looks at and edits picture maps
// and GIS maps here. The left bar lists the maps and, in the edit state,
// what can be dropped on them; the header's breadcrumb shows the path of
// the shown map; one of the two map views shows it; the property bar edits
// the chosen node. The maps live in the process-wide e-map tree, reloaded
// when the page is built; only the page saves the tree or gives its
// changes up. GUI thread only.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <PageWidget.h>

class EMapTreeNode;
class QFrame;
class QLabel;
class QPushButton;

namespace emap_page {
class CustomizeMapView;
class EMapView;
class LeftBar;
class NodeNavigationBar;
class PropertyBar;
} // namespace emap_page

class YQELECTRONICMAPPAGE_EXPORT YqElectronicMapPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqElectronicMapPage(QWidget* parent = nullptr);
    ~YqElectronicMapPage() override;

    YQ::_PageData pageData() const override;
    void init(YQ::TabType tab, YQ::StateType state, void* data) override;
    // Unsaved changes: asks whether to save them, else gives them up.
    void unInit(void* data) override;
    // 7 with 22 and 23 set the state, with 24 deletes the shown map in the
    // edit state; 34 and 38 show their map; every other notification (34
    // and 38 too) goes on to the left bar, the property bar and the shown
    // view.
    void setNotify(const YQ::_NOTIFY_PARAM* p) override;
    void setState(YQ::StateType state) override;

    emap_page::LeftBar* leftBar() const { return m_leftBar; }
    emap_page::PropertyBar* propertyBar() const { return m_propertyBar; }
    emap_page::NodeNavigationBar* navigationBar() const { return m_navigationBar; }
    emap_page::CustomizeMapView* customizeMapView() const { return m_customizeMapView; }
    // Null when the GIS map module could not be loaded: GIS maps are then
    // not shown.
    emap_page::EMapView* gisMapView() const { return m_gisMapView; }
    emap_page::EMapView* curMapView() const { return m_curMapView; }
    QPushButton* saveButton() const { return m_saveBtn; }
    QPushButton* donotSaveButton() const { return m_donotSaveBtn; }

public slots:
    void onEMapViewMapShowed(EMapTreeNode* mapNode);
    void onNodeNavigationBarMapNodeClicked(EMapTreeNode* mapNode);
    void onEMapTreeDataChanged(EMapTreeNode* node, int dataStatusType);
    void onBtnSaveConfClicked();
    void onBtnDonotSaveConfClicked();

private:
    void _create();
    void createHeader();
    void createGisMapView();
    void switchMapView(EMapTreeNode* node);
    void deleteShownMap();
    void askToSaveOrGiveUp();
    void _giveupSaving();
    void clearShownMap();
    void showSaveButtons(bool shown);

    QFrame* m_headerFrame = nullptr;
    QLabel* m_headerText = nullptr;
    QPushButton* m_saveBtn = nullptr;
    QPushButton* m_donotSaveBtn = nullptr;
    emap_page::LeftBar* m_leftBar = nullptr;
    emap_page::PropertyBar* m_propertyBar = nullptr;
    emap_page::NodeNavigationBar* m_navigationBar = nullptr;
    emap_page::CustomizeMapView* m_customizeMapView = nullptr;
    emap_page::EMapView* m_gisMapView = nullptr;
    emap_page::EMapView* m_curMapView = nullptr;
};
