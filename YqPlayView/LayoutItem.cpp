/*
 * Fills a grid cell with one child window and keeps its buttons, frame and property panel in step
 * with it. setViewItemNode and setDropNode both clear the old window, create the new one through
 * CellWindowFactory, set it up in initNewChild and end in adjustPos. Tab, state and scale are kept
 * in the cell and handed to a new window, so they may be set while the cell is empty.
 * _viewItemNode is the stored record behind the cell, and _userDropNodes maps such records to
 * nodes dropped outside view editing. Both hold plain pointers, so the nodes must outlive their
 * use here.
 */
#include "LayoutItem.h"

#include "CellDropDecoder.h"
#include "CellFrame.h"
#include "CellWindowFactory.h"
#include "IChild.h"
#include "PlayView.h"
#include "VideoWnd.h"
#include "VideoWndInfo.h"

#include <QdRightHelper.h>
#include <SkinMgr.h>
#include <TreeNodeDrag.h>
#include <YqLogic.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QCheckBox>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QWhatsThis>

namespace {

// The export check box's place at the cell's top right, from its edge.
constexpr int kCheckBoxRoom = 16;

bool isViewItemNode(CTreeNodeInfo* node)
{
    return node != nullptr && node->GetTreeNodeType() == TreeNodeType_ViewItem && node->GetViewItem() != nullptr;
}

} // namespace

void LayoutItem::setWindowMaker(WindowMaker maker)
{
    CellWindowFactory::setMaker(std::move(maker));
}

IChild* LayoutItem::makeDefaultWindow(int kind, LayoutItem* cell)
{
    return CellWindowFactory::makeDefault(kind, cell);
}

int LayoutItem::kindOfNodeType(int nodeType)
{
    return CellWindowFactory::kindOfNodeType(nodeType);
}

LayoutItem::LayoutItem(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("layoutItem"));
    setAcceptDrops(true);

    _closeBtn = new QPushButton(this);
    _closeBtn->setProperty("buttonType", QStringLiteral("typeToolBtn"));
    _closeBtn->setIcon(
        yqSkinMgr()->getPixmap(QStringLiteral("PlayView"), QStringLiteral("delete.png"), QSize(), -1, -1));
    _closeBtn->setFixedSize(22, 22);
    _closeBtn->hide();
    connect(_closeBtn, &QPushButton::clicked, this, &LayoutItem::onCloseBtnClicked);

    _checkBox = new QCheckBox(this);
    _checkBox->setFixedSize(15, 15);
    _checkBox->setObjectName(QStringLiteral("mac_checkBox"));
    _checkBox->hide();
    connect(_checkBox, &QCheckBox::stateChanged, this, &LayoutItem::onCheckBoxStateChanged);

    // Both signals are emitted from within the box's own stateChanged. Queued, the refusal unticks
    // the box only after that change has run to its end.
    connect(this, &LayoutItem::noRightToSetChecked, this, &LayoutItem::onNoRightToSetChecked, Qt::QueuedConnection);
    connect(this, &LayoutItem::noDeviceToSetChecked, this, &LayoutItem::onNoDeviceToSetChecked, Qt::QueuedConnection);
}

LayoutItem::~LayoutItem() = default;

void LayoutItem::preSetTab()
{
    if (_child != nullptr)
        _child->preSetTab();
}

void LayoutItem::setTab(YQ::TabType tab)
{
    _tab = tab;
    if (_child == nullptr)
        return;
    // Some windows cannot follow a tab change. They are rebuilt from the stored view item, and the
    // new one picks up _tab, which is already set above.
    if (_child->createNewWhenTabChanged(tab)) {
        setViewItemNode(_viewItemNode);
        return;
    }
    _child->setTab(tab);
    updateBtns();
}

void LayoutItem::setState(YQ::StateType state)
{
    _state = state;
    if (isHidden())
        qDebug("index:%d,state:%d,child:%lld", Index, static_cast<int>(state),
               static_cast<long long>(reinterpret_cast<quintptr>(_child)));
    if (_child == nullptr)
        return;
    // View editing works on the stored items, so a window dropped by the operator gives way to the
    // one of the view item. _state is already SettingState here, so clearChild also forgets the
    // remembered drops.
    if (state == YQ::SettingState && _isUserDrop) {
        removeChildOfUserDrop();
        if (_viewItemNode != nullptr)
            setViewItemNode(_viewItemNode);
        else
            updateBtns();
        return;
    }
    if (_child->createNewWhenStateChanged(state)) {
        setViewItemNode(_viewItemNode);
    } else {
        _child->setState(state);
        updateBtns();
    }
    notifyPropertyWidgetChanged();
}

void LayoutItem::setMode(YQ::ModeType mode)
{
    _mode = mode;
    updateBtns();
    // Entering export selection ticks the selected cell alone; any other mode unticks the box.
    // updateBtns runs first so that the box is already shown or hidden for the new mode.
    setChecked(mode == YQ::ExportSelectionMode && _clicked);
}

void LayoutItem::init(YQ::TabType tab, YQ::StateType state, void* pParam)
{
    _tab = tab;
    _state = state;
    _pParam = pParam;
}

void LayoutItem::unInit(void* pParam)
{
    // The window goes with the cell's clearing. Hidden first, the texts
    // its stop shows cost no X round trip each: a widget shown or hidden
    // inside a shown window asks the X server where the pointer is.
    if (auto* widget = dynamic_cast<QWidget*>(_child))
        widget->hide();
    if (_child != nullptr)
        _child->unInit(pParam);
    // Passing false keeps the stored view item untouched: the cell is emptied, but the view itself
    // has not been edited.
    clearChild(false);
    if (_clicked)
        setClicked(false);
    _viewItemNode = nullptr;
}

void LayoutItem::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (_child != nullptr)
        _child->setNotify(notification);
}

void LayoutItem::setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex)
{
    if (_child != nullptr)
        _child->setEvent(event, eventNum, channelIndex);
}

QMenu* LayoutItem::menu()
{
    return _child != nullptr ? _child->menu() : nullptr;
}

void LayoutItem::setViewItemNode(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return;
    // Both create methods do nothing while a window exists, so the old one has to go first.
    // checkUserDrop comes after the stored item and takes effect only if that gave no window.
    clearChild(false);
    createNewChildByClick(node);
    checkUserDrop();
    adjustPos();
}

void LayoutItem::setDropNode(CTreeNodeInfo* node)
{
    if (node == nullptr || isHidden())
        return;
    clearChild(false);
    createNewChildByDrop(node);
    adjustPos();
    // Emitted even when the node's type has no window and the cell stayed empty, so receivers must
    // be ready for a null child().
    emit newNodeDroped(this);
}

void LayoutItem::setClicked(bool clicked)
{
    qDebug("LayoutItem clicked:%d,index:%d", clicked ? 1 : 0, Index);
    // Set before the calls below, because the frame colour and notifyPropertyWidgetChanged both
    // read _clicked.
    _clicked = clicked;
    repaintFrame();
    if (_child != nullptr)
        _child->setClicked(clicked);
    notifyPropertyWidgetChanged();
}

void LayoutItem::setChecked(bool checked)
{
    if (childType() != QD_CAMERA_VIEW_ITEM)
        return;
    _checkBox->setChecked(checked);
}

bool LayoutItem::isChecked() const
{
    // A tick in a hidden box does not count, so a cell outside export selection reports false
    // whatever the box last held.
    return !_checkBox->isHidden() && _checkBox->isChecked();
}

void LayoutItem::setChildScale(double scale)
{
    // Zero and negative scales are ignored and the last good one stays. It is kept even without a
    // window, for initNewChild to pass on.
    if (scale <= 0)
        return;
    _scale = scale;
    if (_child != nullptr)
        _child->setScale(scale);
}

void LayoutItem::setChildMax(bool max)
{
    if (_child != nullptr)
        _child->setMax(max);
}

YQ::_VIDEO_WND_INFO* LayoutItem::childInfo() const
{
    return _child != nullptr ? _child->info() : nullptr;
}

int LayoutItem::childType() const
{
    return _child != nullptr ? _child->type() : 0;
}

bool LayoutItem::canDrop(CTreeNodeInfo* node)
{
    // In view editing a drop is written into the view item, so there must be one and the user must
    // have the right to change it. Otherwise the present window decides, and an empty cell takes
    // any node.
    if (_state == YQ::SettingState && (_viewItemNode == nullptr || !rightsAllowEditing()))
        return false;
    if (_child != nullptr)
        return _child->canDrop(node);
    return true;
}

int LayoutItem::getDefaultBitStream() const
{
    const auto* view = qobject_cast<const PlayView*>(parentWidget());
    const int layout = view != nullptr ? view->layoutType() : -1;
    // Cell 0 is big in all three layouts, cell 1 only in (2+18): Index 1 gives the sub stream in
    // (1+5) but the main stream in (2+18).
    const bool bigCell = Index == 0 && (layout == QD_LAYOUT_1P5 || layout == QD_LAYOUT_1P7 || layout == QD_LAYOUT_2P18);
    if (bigCell || (Index == 1 && layout == QD_LAYOUT_2P18))
        return QD_STREAM_MAIN;
    return QD_STREAM_SUB;
}

QColor LayoutItem::borderColor() const
{
    return _frame.colour(_clicked, _dragEntered);
}

void LayoutItem::setBorderColor(const QColor& color)
{
    _frame.setBorder(color);
    update();
}

QColor LayoutItem::selectedBorderColor() const
{
    return _frame.selected();
}

void LayoutItem::setSelectedBorderColor(const QColor& color)
{
    _frame.setSelected(color);
    update();
}

void LayoutItem::onCloseBtnClicked()
{
    // Passing true lets the window record its removal in the view item before it goes. The two
    // null notifications then tell the listener that neither a channel nor a property panel is
    // left for this cell.
    clearChild(true);
    notify(YQ::NotifySelectedChannel, nullptr);
    notify(YQ::NotifyPropertyPanel, nullptr);
}

void LayoutItem::onCheckBoxStateChanged(int newState)
{
    // Only ticking is checked. The untick made by showRefusal comes through here as well and stops
    // at this line, so a refusal cannot set off another.
    if (newState != Qt::Checked || childType() != QD_CAMERA_VIEW_ITEM)
        return;
    YQ::_VIDEO_WND_INFO* info = childInfo();
    char* guid = info != nullptr ? info->channelGuid : nullptr;
    if (guid == nullptr || guid[0] == '\0') {
        emit noDeviceToSetChecked();
        return;
    }
    if (!QdRightHelper::haveRight(guid, YQ::AviExport))
        emit noRightToSetChecked();
}

void LayoutItem::onNoRightToSetChecked()
{
    showRefusal(tr("Can not check this channel, no export permissions"));
}

void LayoutItem::onNoDeviceToSetChecked()
{
    showRefusal(tr("Can not check this channel, device error"));
}

void LayoutItem::mousePressEvent(QMouseEvent* event)
{
    if (!_checkBox->isHidden() && _checkBox->geometry().contains(event->pos()))
        _checkBox->toggle();
    if (!_closeBtn->isHidden() && _closeBtn->geometry().contains(event->pos()))
        onCloseBtnClicked();
    QFrame::mousePressEvent(event);
}

void LayoutItem::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || _child == nullptr || !_child->canDragMove())
        return;
    // Qt deletes the drag once it has run.
    auto* drag = new QDrag(this);
    drag->setMimeData(CellDropDecoder::makeCellMimeData(this));
    drag->setPixmap(grab());
    drag->setHotSpot(event->pos());
    // exec turns the event loop until the drag ends, and the drop may replace this cell's window
    // meanwhile, so nothing after it relies on _child.
    drag->exec(Qt::MoveAction);
}

void LayoutItem::paintEvent(QPaintEvent*)
{
    CellFrame::paint(this, borderColor());
}

void LayoutItem::resizeEvent(QResizeEvent*)
{
    adjustPos();
}

void LayoutItem::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() == nullptr)
        return;
    if (event->mimeData()->hasFormat(TreeNodeDrag::mimeType())) {
        CTreeNodeInfo* node = draggedNode(event);
        // Returning without accepting refuses the drag. Qt sends the drop only to a widget that
        // accepted the drag, so canDrop is settled here and dropEvent does not ask again.
        if (node == nullptr || !canDrop(node))
            return;
    } else if (event->mimeData()->hasFormat(CellDropDecoder::cellMimeType())) {
        LayoutItem* cell = draggedCell(event);
        if (cell == nullptr || cell == this)
            return;
    } else {
        return;
    }
    event->acceptProposedAction();
    _dragEntered = true;
    update();
}

void LayoutItem::dragLeaveEvent(QDragLeaveEvent*)
{
    _dragEntered = false;
    update();
}

void LayoutItem::dropEvent(QDropEvent* event)
{
    // No leave event follows a drop, so the highlight has to be taken off here.
    _dragEntered = false;
    update();
    if (event->mimeData() == nullptr)
        return;
    if (event->mimeData()->hasFormat(TreeNodeDrag::mimeType())) {
        if (CTreeNodeInfo* node = draggedNode(event))
            setDropNode(node);
        return;
    }
    // The cell does not swap anything itself: it names the source cell first and itself second,
    // and leaves the exchange to whoever listens.
    if (event->mimeData()->hasFormat(CellDropDecoder::cellMimeType())) {
        LayoutItem* cell = draggedCell(event);
        if (cell != nullptr && cell != this)
            emit switchLayoutItemRequested(cell, this);
    }
}

void LayoutItem::adjustPos()
{
    if (_child != nullptr) {
        _child->setShow(true);
        // One pixel stays free on each side for the frame: a cell of 200 by 100 gives the window
        // 198 by 98 at (1, 1). The buttons are placed afterwards so that they are raised above the
        // window.
        _child->setPos(1, 1, width() - 2, height() - 2);
    }
    updateBtns();
}

void LayoutItem::updateBtns()
{
    if (_child == nullptr) {
        showCloseBtn(false);
        showCheckBox(false);
        return;
    }
    // Close button and check box exclude each other: the first belongs to view editing, the second
    // to export selection on the playback tab.
    if (_state == YQ::SettingState) {
        showCloseBtn(true);
        showCheckBox(false);
        return;
    }
    showCloseBtn(false);
    showCheckBox(_tab == YQ::PlayBackTab && _mode == YQ::ExportSelectionMode);
}

void LayoutItem::showCloseBtn(bool show)
{
    if (show && _child != nullptr && rightsAllowEditing()) {
        _closeBtn->raise();
        _closeBtn->setFocusPolicy(Qt::StrongFocus);
        // Leaves 8 pixels above and to the right: in a cell 200 wide the button starts at 170 and
        // ends at 192.
        _closeBtn->setGeometry(width() - 30, 8, 22, 22);
        _closeBtn->show();
        _closeBtn->setFocus();
        return;
    }
    _closeBtn->setGeometry(0, 0, 0, 0);
    _closeBtn->hide();
}

void LayoutItem::showCheckBox(bool show)
{
    const bool shown = show && childType() == QD_CAMERA_VIEW_ITEM;
    // The window's title gives up 16 pixels while the box is shown and gets them back when it is
    // hidden. In a cell 200 wide the box covers 184 to 199, which leaves the frame's last pixel
    // free.
    if (_child != nullptr)
        _child->setTitleRightRoom(shown ? kCheckBoxRoom : 0);
    if (shown) {
        _checkBox->raise();
        _checkBox->setFocusPolicy(Qt::StrongFocus);
        _checkBox->setGeometry(width() - kCheckBoxRoom, 1, 15, 15);
        _checkBox->show();
        _checkBox->setFocus();
        return;
    }
    _checkBox->setGeometry(0, 0, 0, 0);
    _checkBox->hide();
}

bool LayoutItem::rightsAllowEditing() const
{
    if (_viewItemNode == nullptr)
        return true;
    // Group type 1 needs the right to shared views and type 3 the right to private views; other
    // types, and a cell without a view item, are not restricted.
    const int groupType = _viewItemNode->GetNodeViewGroupType();
    if (groupType == 1 && !QdRightHelper::haveRight(YQ::SharedViews))
        return false;
    if (groupType == 3 && !QdRightHelper::haveRight(YQ::PrivateViews))
        return false;
    return true;
}

void LayoutItem::notifyPropertyWidgetChanged()
{
    if (!_clicked || _state != YQ::SettingState)
        return;
    // Stays null for an empty cell, and the notification still goes out, so the panel of an
    // earlier window does not remain.
    QWidget* widget = nullptr;
    if (_child != nullptr && !rightsAllowEditing()) {
        auto* label = new QLabel(tr("No Right to Edit Property"));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(100);
        widget = label;
    } else if (_child != nullptr) {
        widget = _child->createPropertyWidget();
    }
    notify(YQ::NotifyPropertyPanel, widget);
    // The receiver owns the widget; with nobody listening it would leak.
    if (IClientUiElement::s_pFun == nullptr)
        delete widget;
}

void LayoutItem::createNewChildByClick(CTreeNodeInfo* node)
{
    if (_child != nullptr || !isViewItemNode(node))
        return;
    // Kept even when the item is empty or its window cannot be made: canDrop in view editing and
    // the lookup of remembered drops both need the record.
    _viewItemNode = node;
    const int kind = node->GetViewItem()->itemKind;
    if (kind == QD_EMPTY_VIEW_ITEM)
        return;
    _child = makeWindow(kind);
    if (_child == nullptr) {
        notifyPropertyWidgetChanged();
        return;
    }
    initNewChild(node);
}

void LayoutItem::createNewChildByDrop(CTreeNodeInfo* node)
{
    if (_child != nullptr)
        return;
    // Outside view editing the drop leaves the stored item unchanged and is only remembered under
    // it, so that checkUserDrop can bring it back. This happens before the window is made, so a
    // node without a window is remembered too.
    if (_state != YQ::SettingState) {
        _isUserDrop = true;
        _userDropNodes[_viewItemNode] = node;
    }
    _child = makeWindow(kindOfNodeType(node->GetTreeNodeType()));
    if (_child == nullptr) {
        notifyPropertyWidgetChanged();
        return;
    }
    // The stream is chosen before initNewChild hands over the node, so the video window already
    // knows it when the node arrives.
    if (auto* tile = dynamic_cast<VideoWnd*>(_child))
        tile->setDefaultBitStream(static_cast<__enumQdStreamType>(getDefaultBitStream()));
    initNewChild(node);
    // The window writes the record itself, so it must have its node first: ImageWnd, for one,
    // learns the path to store only in setNode.
    if (_state == YQ::SettingState)
        updateChildViewItemNode(YQ::NotifyItemDropped, node);
}

void LayoutItem::initNewChild(CTreeNodeInfo* initNode)
{
    // The node comes after tab, state and scale because setNode may start work at once, as
    // ImageWnd does with its decode. The property panel comes last since it may read the window's
    // node.
    _child->setTab(_tab);
    _child->setState(_state);
    _child->setScale(_scale);
    _child->init(_tab, _state, _pParam);
    _child->setNode(initNode, _viewItemNode);
    notifyPropertyWidgetChanged();
}

void LayoutItem::checkUserDrop()
{
    // The stored item's window takes precedence: a remembered drop returns only to a cell that is
    // still empty, and not in view editing.
    if (_state == YQ::SettingState || _child != nullptr)
        return;
    const auto found = _userDropNodes.find(_viewItemNode);
    if (found == _userDropNodes.end() || found->second == nullptr)
        return;
    _isUserDrop = true;
    createNewChildByDrop(found->second);
}

void LayoutItem::removeChildOfUserDrop()
{
    if (!_isUserDrop)
        return;
    clearChild(false);
    _isUserDrop = false;
}

void LayoutItem::clearChild(bool notify)
{
    // Has to run while _child is still set, as it is the window that updates the view item;
    // without a window nothing is written.
    if (notify)
        updateChildViewItemNode(YQ::NotifyItemCleared);
    if (_child == nullptr)
        return;
    // Forgotten first: a window's stop may turn the event loop.
    IChild* old = _child;
    _child = nullptr;
    old->safeDelete();
    // Clearing a window in view editing forgets the drops for all view items this cell has shown,
    // not just the present one.
    if (_state == YQ::SettingState)
        _userDropNodes.clear();
    updateBtns();
}

void LayoutItem::updateChildViewItemNode(int reason, const void* data)
{
    if (!isViewItemNode(_viewItemNode) || _child == nullptr)
        return;
    // Lives on the stack for this one call, so a window must not keep the pointer to it.
    YQ::_NOTIFY_PARAM param;
    param.type = static_cast<YQ::NotifyType>(reason);
    param.data = data;
    _child->updateViewItemNode(_viewItemNode, &param);
}

IChild* LayoutItem::makeWindow(int kind)
{
    return CellWindowFactory::make(kind, this);
}

void LayoutItem::repaintFrame()
{
    CellFrame::updateEdges(this);
}

void LayoutItem::showRefusal(const QString& text)
{
    // Unticked before the text is shown, so the box does not look accepted while the user reads
    // why it was refused.
    _checkBox->setChecked(false);
    const QPoint centre = _checkBox->mapToGlobal(_checkBox->rect().center());
    QWhatsThis::showText(centre - QPoint(20, 20), text, _checkBox);
}

CTreeNodeInfo* LayoutItem::draggedNode(const QDropEvent* event) const
{
    return CellDropDecoder::node(event->mimeData(), event->source(), CellDropDecoder::clientRoots());
}

LayoutItem* LayoutItem::draggedCell(const QDropEvent* event) const
{
    QWidget* grid = parentWidget();
    if (grid == nullptr)
        return nullptr;
    // Only direct children of the same parent are offered, so a cell of another grid is not found.
    // The list holds nothing but LayoutItems, which the cast back relies on.
    std::vector<QObject*> cells;
    for (LayoutItem* cell : grid->findChildren<LayoutItem*>(QString(), Qt::FindDirectChildrenOnly))
        cells.push_back(cell);
    return static_cast<LayoutItem*>(CellDropDecoder::cell(event->mimeData(), event->source(), cells));
}
