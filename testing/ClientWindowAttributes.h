// The window attributes the client program sets before its application
// object, for the programs that test and measure its widgets in process:
// play surfaces that are native windows leave their siblings alien, and
// top-level windows use raster surfaces, no OpenGL.
#pragma once

#include <QCoreApplication>

namespace wardex_testing {

inline void setClientWindowAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

} // namespace wardex_testing
