/*
 * Ties a combo box to a tile's stream type, with the row number serving as the type. init reads
 * the type from the tile's init node into the box; from then on the box's index signal writes each
 * new choice back through the tile's view item node. Until init has supplied a tile, the slot
 * returns without doing anything.
 */
#include "VideoWndProperty.h"

#include "VideoWnd.h"

#include <ViewGroupListModel.h>
#include <YqLogic.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

VideoWndProperty::VideoWndProperty(QWidget* parent) : QWidget(parent)
{
    _bitStreamBox = new QComboBox();
    _bitStreamBox->setEditable(false);
    _bitStreamBox->addItem(tr("Main stream"));
    _bitStreamBox->addItem(tr("Sub stream"));
    _bitStreamBox->addItem(tr("Third stream"));
    _bitStreamBox->setCurrentIndex(0);

    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(tr("Bit stream:")));
    row->addWidget(_bitStreamBox);
    auto* column = new QVBoxLayout();
    column->addLayout(row);
    setLayout(column);

    connect(_bitStreamBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VideoWndProperty::onBitStreamCurrentIndexChanged);
}

VideoWndProperty::~VideoWndProperty() = default;

void VideoWndProperty::init(VideoWnd* wnd)
{
    // Stored before the early return, so init(nullptr) also detaches the panel from its former
    // tile.
    _wnd = wnd;
    if (wnd == nullptr || wnd->initNode() == nullptr)
        return;
    CTreeNodeInfo* node = wnd->initNode();
    int index = -1;
    if (node->GetTreeNodeType() == TreeNodeType_Channel) {
        index = wnd->defaultStreamType();
    } else if (node->GetTreeNodeType() == TreeNodeType_ViewItem && node->GetViewItem() != nullptr) {
        index = node->GetViewItem()->streamType;
    }
    // Other node kinds leave -1, and a type beyond the three rows is skipped too: 2 selects the
    // last row, 3 keeps the present one.
    if (index >= 0 && index < _bitStreamBox->count())
        _bitStreamBox->setCurrentIndex(index);
}

void VideoWndProperty::onBitStreamCurrentIndexChanged(int index)
{
    if (_wnd == nullptr || _wnd->viewItemNode() == nullptr)
        return;
    QD_VIEW_ITEM_RECORD* item = _wnd->viewItemNode()->GetViewItem();
    // Stops the echo from init: showing the type the item already holds must not mark the view
    // list as changed.
    if (item == nullptr || item->streamType == index)
        return;
    item->streamType = static_cast<__enumQdStreamType>(index);
    _wnd->setRequestedStreamType(index);
    yqViewGroupListModel()->setDataChanged();
}
