/*
 * Creates the view behind an unmangled C name; the parent owns it.
 */
#include "GisMapModule.h"

#include "GisMapView.h"

extern "C" emap_page::EMapView* YqCreateGisMapView(QWidget* parent)
{
    return new emap_page::GisMapView(parent);
}
