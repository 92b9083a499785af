#include "YqExportListPage.h"

#include "ItemDelegate.h"
#include "TableView.h"

#include <ExportModel.h>
#include <YqLogic.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kColumnWidths[] = {200, 250, 150, 150, 600, 100, 30};
constexpr int kColumnsWidth = 1480;
// The narrowest the state column gets: its words and buttons fit.
constexpr int kMinStateWidth = 90;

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
    // A wider table gives the room to the last column; a narrower one
    // scales the columns down, so State and its button stay in view.
    _tableView->horizontalHeader()->setStretchLastSection(true);
    _tableView->viewport()->installEventFilter(this);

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
    fitColumns();
}

std::vector<int> YqExportListPage::columnWidths(int tableWidth)
{
    std::vector<int> widths(std::begin(kColumnWidths), std::end(kColumnWidths));
    if (tableWidth <= 0 || tableWidth >= kColumnsWidth)
        return widths;
    const int stateBefore = kColumnWidths[5];
    const int state = std::max(kMinStateWidth, stateBefore * tableWidth / kColumnsWidth);
    // The state column keeps its least; the others share the rest.
    const int rest = std::max(0, tableWidth - state - kColumnWidths[6]);
    const int restBefore = kColumnsWidth - stateBefore - kColumnWidths[6];
    for (size_t i = 0; i < 5; ++i)
        widths[i] = kColumnWidths[i] * rest / restBefore;
    widths[5] = state;
    return widths;
}

void YqExportListPage::fitColumns()
{
    // A page not on screen yet has no width of its own: the full widths.
    const std::vector<int> widths = columnWidths(_tableView->isVisible() ? _tableView->viewport()->width() : 0);
    for (size_t column = 0; column < widths.size(); ++column)
        _tableView->setColumnWidth(static_cast<int>(column), widths[column]);
}

bool YqExportListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _tableView->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return PageWidget::eventFilter(watched, event);
}
