// What a drop on a map names. "pointer/CTreeNodeInfo" carries a bare
// address, so it counts only for a drag started in this process and only
// when the address is a channel node of the device tree (the address is
// compared, never followed); "int/itemType" counts only as a whole base-10
// number. Anything else names nothing (kind 0).
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CTreeNodeInfo;
class QMimeData;
class QObject;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT EMapDrop
{
public:
    struct Dropped {
        // 0 nothing, 6 a camera (channel set), else the palette's item type.
        int kind = 0;
        CTreeNodeInfo* channel = nullptr;
    };

    static QString itemTypeMimeType();
    static Dropped decode(const QMimeData* data, const QObject* dragSource, const std::vector<CTreeNodeInfo*>& roots);
    // The device tree of the logged-in client; empty without one.
    static std::vector<CTreeNodeInfo*> deviceRoots();
    // Optional sign and digits only, within int; false otherwise.
    static bool wholeNumber(const QByteArray& text, int* value);
};

} // namespace emap_page
