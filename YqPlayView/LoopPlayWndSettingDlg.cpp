/*
 * Composes the carousel list in a model of its own. Add or a double click in the tree turns a
 * channel node into an entry with the default time and stream, and the row buttons change the
 * model through the table's current row. The caller hands in the old entries before it runs the
 * dialog and reads carouselItems after OK. That reference leads into the model, so it has to be
 * copied while the dialog still exists.
 */
#include "LoopPlayWndSettingDlg.h"

#include "CarouselItemDelegate.h"
#include "CarouselItemModel.h"

#include <TreeItemDelegate.h>
#include <VideoModel.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

LoopPlayWndSettingDlg::LoopPlayWndSettingDlg(QWidget* parent) : QDialog(parent)
{
    setStyleSheet(g_strStyleSheet);
    setMinimumSize(800, 400);

    _cameraTree = new QTreeView();
    _cameraTree->setHeaderHidden(true);
    _cameraTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _treeDelegate = new TreeItemDelegate(this);
    _cameraTree->setItemDelegate(_treeDelegate);
    // The view doesn't take ownership of a model, so closing the dialog leaves the shared device
    // tree alone.
    _cameraTree->setModel(yqVideoModel());
    _cameraTree->expandAll();

    _defaultTime = new QSpinBox();
    _defaultTime->setRange(CarouselItemDelegate::kMinSeconds, CarouselItemDelegate::kMaxSeconds);
    _defaultTime->setValue(CarouselItemDelegate::kMinSeconds);
    _defaultTime->setMaximumWidth(50);

    _defaultStream = new QComboBox();
    // The combo index is the stream type itself, 0 to 2: add stores currentIndex as
    // VideoStreamType, so the entries must stay in this order.
    for (int type = 0; type < 3; ++type)
        _defaultStream->addItem(CarouselItemDelegate::streamText(type));
    _defaultStream->setCurrentIndex(0);
    _defaultStream->setMaximumWidth(100);

    _model = new CarouselItemModel(this);
    _listDelegate = std::make_unique<CarouselItemDelegate>();
    _selectedList = new QTableView();
    _selectedList->verticalHeader()->hide();
    // The three columns share the list's width, so the stream names show whole.
    _selectedList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _selectedList->setSelectionBehavior(QAbstractItemView::SelectRows);
    _selectedList->setItemDelegate(_listDelegate.get());
    _selectedList->setModel(_model);

    _addBtn = button(tr("Add"));
    _deleteBtn = button(tr("Delete"));
    _clearBtn = button(tr("Clear"));
    _upBtn = button(tr("Up"));
    _downBtn = button(tr("Down"));
    _okBtn = button(tr("OK"));
    _cancelBtn = button(tr("Cancel"));

    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(tr("All Videos")));
    left->addWidget(_cameraTree);
    left->addWidget(new QLabel(tr("Default carousel time(s)")));
    left->addWidget(_defaultTime);
    left->addWidget(new QLabel(tr("Default bit stream")));
    left->addWidget(_defaultStream);

    auto* middle = new QVBoxLayout();
    middle->addStretch();
    for (QPushButton* btn : {_addBtn, _deleteBtn, _clearBtn, _upBtn, _downBtn})
        middle->addWidget(btn);
    middle->addStretch();

    auto* right = new QVBoxLayout();
    right->addWidget(new QLabel(tr("Selected videos")));
    right->addWidget(_selectedList);
    right->addWidget(new QLabel(tr("Tip: double click the pane to enter the edit state.")));

    auto* columns = new QHBoxLayout();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(_okBtn);
    buttons->addWidget(_cancelBtn);

    // The widgets above were made without a parent; through this top layout they become children
    // of the dialog and are deleted with it.
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);

    connect(_cameraTree, &QTreeView::doubleClicked, this, &LoopPlayWndSettingDlg::add);
    connect(_addBtn, &QPushButton::clicked, this, &LoopPlayWndSettingDlg::onAddBtnClicked);
    connect(_deleteBtn, &QPushButton::clicked, this, &LoopPlayWndSettingDlg::onDeleteBtnClicked);
    connect(_clearBtn, &QPushButton::clicked, this, &LoopPlayWndSettingDlg::onDeleteAllBtnClicked);
    connect(_upBtn, &QPushButton::clicked, this, &LoopPlayWndSettingDlg::onUpBtnClicked);
    connect(_downBtn, &QPushButton::clicked, this, &LoopPlayWndSettingDlg::onDownBtnClicked);
    // An empty list can be accepted too; the window then takes over zero entries.
    connect(_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

LoopPlayWndSettingDlg::~LoopPlayWndSettingDlg()
{
    // The list's delegate has no parent and goes before the list does.
    _selectedList->setItemDelegate(nullptr);
}

QPushButton* LoopPlayWndSettingDlg::button(const QString& text)
{
    auto* btn = new QPushButton(text);
    btn->setFixedSize(80, 22);
    return btn;
}

void LoopPlayWndSettingDlg::setCarouselItems(__tagQdCarouselItem* items, int count)
{
    _model->setCarouselItems(items, count);
}

std::vector<__tagQdCarouselItem>& LoopPlayWndSettingDlg::carouselItems()
{
    return _model->carouselItems();
}

// Several rows may be selected at once, but Delete, Up and Down act on the current one alone.
int LoopPlayWndSettingDlg::currentRow() const
{
    const QModelIndex current = _selectedList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LoopPlayWndSettingDlg::onAddBtnClicked()
{
    // With nothing chosen in the tree the index is invalid, and add ignores it.
    add(_cameraTree->currentIndex());
}

void LoopPlayWndSettingDlg::onDeleteBtnClicked()
{
    const int row = currentRow();
    if (row >= 0)
        _model->del(row);
}

void LoopPlayWndSettingDlg::onDeleteAllBtnClicked()
{
    _model->clear();
}

void LoopPlayWndSettingDlg::onUpBtnClicked()
{
    const int row = currentRow();
    if (row >= 0)
        _model->up(row);
}

void LoopPlayWndSettingDlg::onDownBtnClicked()
{
    const int row = currentRow();
    if (row >= 0)
        _model->down(row);
}

void LoopPlayWndSettingDlg::add(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Relies on the tree showing the video model directly, with the node in internalPointer; a
    // proxy model in between would break this cast.
    auto* node = static_cast<CTreeNodeInfo*>(index.internalPointer());
    // Only channel nodes become entries; a double click on another kind of node adds nothing.
    if (node == nullptr || node->GetTreeNodeType() != TreeNodeType_Channel)
        return;
    const __tagQdChannelParam* channel = node->GetChannelParam();
    if (channel == nullptr)
        return;
    __tagQdCarouselItem item;
    // Clears the whole record first, so that fields not set here hold no stray bytes. Guid and
    // ItemInfoGuid are among them; the window fills these when it writes the list into a view
    // item.
    qd::zeroFill(item);
    qd::writeText(item.ChannelGuid, qd::readText(channel->guid));
    qd::writeText(item.DisplayName, qd::readText(channel->name));
    // The defaults are copied into the entry, so changing them later affects only entries added
    // after that.
    item.ShowTime = _defaultTime->value();
    item.VideoStreamType = _defaultStream->currentIndex();
    item.nIndex = _model->nextIndex();
    _model->add(item);
}
