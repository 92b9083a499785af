// The picture map view: a picture map or region with its items in a
// graphics view, and the compass floating 20 pixels in from its top-left
// corner. The page shows it for picture maps and regions.
#pragma once

#include "EMapView.h"
#include "YqElectronicMapPageGlobal.h"

namespace emap_page {

class CompassBar;
class MyGraphicsScene;
class MyGraphicsView;

class YQELECTRONICMAPPAGE_EXPORT CustomizeMapView : public EMapView
{
    Q_OBJECT

public:
    explicit CustomizeMapView(QWidget* parent = nullptr);
    ~CustomizeMapView() override;

    void showMap(EMapTreeNode* node) override;
    // Items move only in the edit state.
    void setState(YQ::StateType state) override;
    // 39 selects the clicked camera's item; command 25 in the edit state
    // deletes the selected items.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    CompassBar* compassBar() const { return m_compassBar; }
    MyGraphicsView* graphicsView() const { return m_view; }
    MyGraphicsScene* scene() const { return m_scene; }

public slots:
    void onMyGraphicsViewZoomChanged(int level);
    void onCompassBarZoomChanged(int level);
    void onCompassBarDirectionChanged(int direction);

private:
    void selectCamera(const void* data);

    CompassBar* m_compassBar = nullptr;
    MyGraphicsView* m_view = nullptr;
    MyGraphicsScene* m_scene = nullptr;
};

} // namespace emap_page
