// The entry point of the GIS map module (libYqElectronicMapPageGis.so
// beside the map page library): the GIS map view, the only part of the
// page on the web engine. The page opens the module when it is built.
#pragma once

#include "YqElectronicMapPageGlobal.h"

class QWidget;

namespace emap_page {
class EMapView;
}

extern "C" {

// A new GIS map view with the given parent.
Q_DECL_EXPORT emap_page::EMapView* YqCreateGisMapView(QWidget* parent);

} // extern "C"

typedef decltype(&YqCreateGisMapView) PFN_YqCreateGisMapView;
