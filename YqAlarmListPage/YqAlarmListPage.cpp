#include "YqAlarmListPage.h"

#include <AlarmModel.h>
#include <YqLogic.h>

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace {

// ID, processing status, alarm type, "begin ~ end", device; the channel
// takes the rest.
constexpr int kColumnWidths[] = {60, 130, 90, 300, 160};

} // namespace

YqAlarmListPage::YqAlarmListPage(QWidget* parent) : PageWidget(parent)
{
    // Owned by the page as its children.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _table = new QTableView(this);
    layout->addWidget(_table);

    AlarmModel* model = yqAlarmModel();
    _table->setModel(model);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setAlternatingRowColors(true);
    _table->setWordWrap(false);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(24);
    QHeaderView* header = _table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    for (int column = 0; column < static_cast<int>(std::size(kColumnWidths)); ++column)
        header->resizeSection(column, kColumnWidths[column]);

    // The model resets for every alarm; the view has taken the reset by
    // the time this runs, as it connected first.
    connect(model, &QAbstractItemModel::modelReset, this, &YqAlarmListPage::showNewest);
    connect(model, &QAbstractItemModel::rowsInserted, this, &YqAlarmListPage::showNewest);
    showNewest();
}

YqAlarmListPage::~YqAlarmListPage() = default;

YQ::_PageData YqAlarmListPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::AlarmListPage;
    data.name = tr("Alarm List");
    data.independentWindow = true;
    return data;
}

QTableView* YqAlarmListPage::tableView() const
{
    return _table;
}

void YqAlarmListPage::showNewest()
{
    // Lays out any pending rows first, so the bottom is the newest row.
    _table->scrollToBottom();
}
