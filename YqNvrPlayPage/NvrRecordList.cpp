/*
 * Builds the file list pane and joins its table to a record model and the card delegate. Records
 * come in through updateRecordList into the model, the table shows them, and recordList hands the
 * same model's records back to the caller. The pane owns the model, while the table and the
 * delegate are its Qt children.
 */
#include "NvrRecordList.h"

#include "NvrRecordDelegate.h"
#include "RecordListModel.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

NvrRecordList::NvrRecordList(QWidget* parent) : QWidget(parent), _model(std::make_unique<RecordListModel>())
{
    _hideBtn = new QPushButton(this);
    _hideBtn->setObjectName("hideBtn");
    _hideBtn->setProperty("buttonType", "typeIconBtn");
    _hideBtn->setToolTip(tr("Return"));
    _hideBtn->setIcon(QIcon(yqSkinMgr()->getPixmap("NvrPlayPage", "close.png", QSize(), -1, -1)));
    connect(_hideBtn, &QPushButton::clicked, this, &NvrRecordList::hideBtnClicked);

    auto* title = new QLabel(tr("File List"), this);
    title->setObjectName("itemTitleText");
    auto* titleFrame = new QFrame(this);
    titleFrame->setObjectName("itemTitleFrame");
    titleFrame->setFixedHeight(31);
    titleFrame->setFrameShape(QFrame::Panel);
    titleFrame->setFrameShadow(QFrame::Plain);
    auto* titleLayout = new QHBoxLayout(titleFrame);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    titleLayout->addWidget(_hideBtn);

    _tableView = new QTableView(this);
    _tableView->setObjectName("recordTable");
    _tableView->horizontalHeader()->hide();
    _tableView->verticalHeader()->hide();
    _tableView->setShowGrid(false);
    _tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This only rules out editors; a click on a check box still reaches the delegate.
    _tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _tableView->setFocusPolicy(Qt::NoFocus);
    _tableView->setFrameStyle(0);
    // A view made without a model reports none; the check stays for one
    // that would.
    QAbstractItemModel* oldModel = _tableView->model();
    _tableView->setModel(_model.get());
    if (oldModel != nullptr && oldModel != _model.get())
        delete oldModel;
    // setItemDelegate does not delete the delegate it replaces. The new one gets this pane as
    // parent, a widget, so that its colour widget joins the style sheet's tree.
    QAbstractItemDelegate* oldDelegate = _tableView->itemDelegate();
    _tableView->setItemDelegate(new NvrRecordDelegate(this));
    delete oldDelegate;
    // cardRect takes 9 of the 70 pixels and the border 1 more, which leaves 60 for the card's
    // three lines of 20.
    _tableView->verticalHeader()->setDefaultSectionSize(70);
    // The style's minimum would widen the check box column.
    _tableView->horizontalHeader()->setMinimumSectionSize(1);
    // Needs the model set first, as a header ignores widths for sections it does not have.
    setColumnWidths();
    // A model reset gives the header its default widths again.
    connect(_model.get(), &QAbstractItemModel::modelReset, this, &NvrRecordList::setColumnWidths);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleFrame);
    layout->addWidget(_tableView);
}

// Members are destroyed before the QWidget base deletes the child table, so without this the table
// would outlive its model.
NvrRecordList::~NvrRecordList()
{
    // The view lets go of the model before the model goes.
    _tableView->setModel(nullptr);
}

void NvrRecordList::setColumnWidths()
{
    _tableView->setColumnWidth(0, 25);
    _tableView->setColumnWidth(1, 235);
}

void NvrRecordList::updateRecordList(const std::vector<QdRecordElementParam>& records)
{
    _model->setRecords(records);
}

// The vector stays the model's. Changes made through the pointer send no model signals, so the
// table is not told of them.
std::vector<QdRecordElementParam>* NvrRecordList::recordList()
{
    return _model->records();
}
