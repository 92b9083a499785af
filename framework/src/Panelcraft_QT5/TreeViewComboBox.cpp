#include "TreeViewComboBox.h"

#include <QAbstractItemView>

TreeViewComboBox::TreeViewComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void TreeViewComboBox::showPopup()
{
    QComboBox::showPopup();
    if (_currentIndex.isValid())
        view()->setCurrentIndex(_currentIndex);
}

void TreeViewComboBox::hidePopup()
{
    const QModelIndex chosen = view()->currentIndex();
    QComboBox::hidePopup();
    setTreeViewCurrentIndex(chosen);
}

void TreeViewComboBox::setTreeViewCurrentIndex(QModelIndex index)
{
    if (!index.isValid() || index == _currentIndex)
        return;
    _currentIndex = index;
    // Showing an item below the top level needs its parent as the root for
    // a moment.
    setRootModelIndex(index.parent());
    setCurrentIndex(index.row());
    setRootModelIndex(QModelIndex());
    emit treeViewIndexChanged(index);
}
