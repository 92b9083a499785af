/*
 * Hands the tree delegate larger measures and a line under rows.
 */
#include "ListItemDelegate.h"

ListItemDelegate::ListItemDelegate(QObject* parent) : TreeItemDelegate(Look{6, kIconSize, kRowHeight, true}, parent) {}
