// The 22 layouts of a view: cell count, grid and short name of each.
// Pure functions, callable from any thread.
#pragma once

#include <QString>

#include <qd/QdEnums.h>
#include <yq/YqTypes.h>

// Zeros for a value outside 0 to 21.
_LayoutItemCountInfo getLayoutItemCountInfo(__enumQdViewLayoutType type);
// "(2x3)" is two rows of three cells; not translated. Empty for a value
// outside 0 to 21.
QString getLayoutName(__enumQdViewLayoutType type);
