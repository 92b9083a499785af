#include "YqExportListPage.h"

#include "ItemDelegate.h"
#include "TableView.h"

#include <ExportModel.h>
#include <YqLogic.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidths[] = {200, 250, 150, 150, 600, 100, 30};

} // namespace

YqExportListPage::YqExportListPage(QWidget* parent) : PageWidget(parent)
{
    _headerFrame = new QFrame(this);
    _headerFrame->setObjectName("pageHeaderFrame");
    _headerFrame->setFixedHeight(37);
    _headerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _headerFrame->setFrameShape(QFrame::Box);
    _headerFrame->setFrameShadow(QFrame::Plain);
    _headerLabel = new QLabel(tr("Export List"), _headerFrame);
    _headerLabel->setObjectName("pageHeaderText");
    auto* headerRow = new QHBoxLayout(_headerFrame);
    headerRow->setContentsMargins(10, 4, 6, 4);
    headerRow->setSpacing(0);
    headerRow->addWidget(_headerLabel);

    _tableView = new TableView(this);
    _tableView->setModel(yqExportModel());
    QAbstractItemDelegate* previous = _tableView->itemDelegate();
    _tableView->setItemDelegate(new ItemDelegate(this));
    delete previous;
    _tableView->setMouseTracking(true);
    _tableView->setShowGrid(false);
    _tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    _tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The style's minimum would widen the narrow last column.
    _tableView->horizontalHeader()->setMinimumSectionSize(kColumnWidths[6]);

    auto* column = new QVBoxLayout(this);
    column->addWidget(_headerFrame);
    column->addWidget(_tableView);
}

YqExportListPage::~YqExportListPage() = default;

YQ::_PageData YqExportListPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::ExportListPage;
    data.name = tr("Export List");
    return data;
}

void YqExportListPage::init(YQ::TabType, YQ::StateType, void*)
{
    int column = 0;
    for (int width : kColumnWidths)
        _tableView->setColumnWidth(column++, width);
}
