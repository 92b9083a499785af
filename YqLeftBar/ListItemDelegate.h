// Paints the rows of the client's lists: taller than tree rows, a larger
// icon, the text elided, and a thin line under each row.
#pragma once

#include "TreeItemDelegate.h"
#include "YqLeftBarGlobal.h"

class YQLEFTBAR_EXPORT ListItemDelegate : public TreeItemDelegate {
    Q_OBJECT
public:
    explicit ListItemDelegate(QObject* parent = nullptr);

    static constexpr int kRowHeight = 28;
    static constexpr int kIconSize = 20;
};
