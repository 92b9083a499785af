/*
 * Builds a scrolling table of device rows and spreads their probing over turns of the event loop.
 * A pass walks _rows in batches through checkNextRows; results come back through the pacer that
 * appendRow gives each row and wait in _results until showNextResults passes them on. _nextToCheck
 * and _results together tell isAllFinished what is still pending. Rows are appended and not
 * removed here, so a row's index stays its place in _rows and the pointers in the queue stay
 * usable.
 */
#include "DeviceTable.h"

#include "TemplateWidget.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("HeaderLabel"));
    label->setAlignment(Qt::AlignCenter);
    // A width of 0 leaves the label without a fixed size, so the Status heading can take the room
    // the others leave.
    if (width > 0)
        label->setFixedSize(width, 26);
    return label;
}

} // namespace

DeviceTable::DeviceTable(TableType type, QWidget* parent) : QFrame(parent), _type(type)
{
    setObjectName(QStringLiteral("DeviceTable"));
    const bool p2p = type == P2P;
    _headings = {heading(p2p ? tr("Series Num") : tr("IP"), 116, this),
                 heading(tr("Port"), 45, this),
                 heading(tr("User"), 80, this),
                 heading(tr("Password"), 80, this),
                 heading(tr("Channel Num"), 80, this),
                 heading(tr("Protocol"), 135, this),
                 heading(tr("Status"), 0, this)};
    // The port heading is hidden for P2P rather than left out, so the positions in _headings are
    // the same for both types.
    _headings[1]->setVisible(!p2p);
    auto* headingRow = new QHBoxLayout();
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(0);
    for (QLabel* label : _headings)
        headingRow->addWidget(label);

    auto* area = new QFrame();
    area->setObjectName(QStringLiteral("BkArea"));
    _rowBox = new QVBoxLayout(area);
    _rowBox->setContentsMargins(0, 0, 0, 0);
    _rowBox->setSpacing(0);
    _rowBox->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BkArea"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(area);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(headingRow);
    box->addWidget(scroll);
    // The table starts with one blank row, which addNewRow fills first.
    appendRow();
}

TemplateWidget* DeviceTable::appendRow()
{
    const int index = static_cast<int>(_rows.size());
    auto* row = new TemplateWidget(_type, index);
    connect(row, &TemplateWidget::clicked, this, &DeviceTable::onTemplateWidgetClicked);
    row->setResultPacer([this](TemplateWidget* done, int state) { queueResult(done, state); });
    if (_defaultUsers)
        row->setDefaultUsersSource(_defaultUsers);
    // The box ends with the constructor's stretch, so inserting at the row's index puts it below
    // the earlier rows but above the stretch.
    _rowBox->insertWidget(index, row);
    _rows.push_back(row);
    return row;
}

void DeviceTable::addNewRow(const __tagQdDeviceNetParam& record)
{
    // Only a lone blank row is reused; once there are two or more rows, a record goes into a new
    // one at the end.
    if (_rows.size() == 1 && _rows.front()->keyText().isEmpty()) {
        _rows.front()->setData(record);
        return;
    }
    appendRow()->setData(record);
}

void DeviceTable::setDefaultUsersSource(const TemplateWidget::DefaultUsersSource& source)
{
    _defaultUsers = source;
    for (TemplateWidget* row : _rows)
        row->setDefaultUsersSource(source);
}

void DeviceTable::startChecking()
{
    // A running pass is not restarted; rows appended meanwhile still join it, because
    // checkNextRows reads the size anew each turn.
    if (_nextToCheck >= 0)
        return;
    _nextToCheck = 0;
    checkNextRows();
}

void DeviceTable::checkNextRows()
{
    const int end = std::min(static_cast<int>(_rows.size()), _nextToCheck + kRowsPerTurn);
    for (int i = _nextToCheck; i < end; ++i)
        _rows[static_cast<size_t>(i)]->checkDevice();
    // With 40 rows the turns take 0 to 15, 16 to 31 and 32 to 39; then end equals the size and -1
    // closes the pass.
    _nextToCheck = end < static_cast<int>(_rows.size()) ? end : -1;
    if (_nextToCheck >= 0)
        QTimer::singleShot(0, this, &DeviceTable::checkNextRows);
}

void DeviceTable::onTemplateWidgetClicked(int index)
{
    if (index == static_cast<int>(_rows.size()) - 1)
        appendRow();
}

bool DeviceTable::hasNew() const
{
    for (TemplateWidget* row : _rows) {
        if (!row->keyText().isEmpty() && !row->hasThread() && !row->isAdded())
            return true;
    }
    return false;
}

void DeviceTable::queueResult(TemplateWidget* row, int state)
{
    _results.emplace_back(row, state);
    // A queue that already held results has its turn scheduled, so only the first one into an
    // empty queue sets the timer.
    if (_results.size() == 1)
        QTimer::singleShot(0, this, &DeviceTable::showNextResults);
}

void DeviceTable::showNextResults()
{
    for (int i = 0; i < kRowsPerTurn && !_results.empty(); ++i) {
        // The result leaves the queue before its row handles it, so isAllFinished, if asked during
        // the handling, no longer counts it as waiting.
        const std::pair<TemplateWidget*, int> result = _results.front();
        _results.pop_front();
        result.first->onMyThreadConnectFinished(result.second);
    }
    if (!_results.empty())
        QTimer::singleShot(0, this, &DeviceTable::showNextResults);
}

bool DeviceTable::isAllFinished() const
{
    if (_nextToCheck >= 0 || !_results.empty())
        return false;
    for (TemplateWidget* row : _rows) {
        if (row->isProbing())
            return false;
    }
    return true;
}

int DeviceTable::getTotalDeviceCount() const
{
    int count = 0;
    for (TemplateWidget* row : _rows)
        count += row->keyText().isEmpty() ? 0 : 1;
    return count;
}

int DeviceTable::getCheckedDeviceCount() const
{
    int count = 0;
    for (TemplateWidget* row : _rows)
        count += row->isChecked() ? 1 : 0;
    return count;
}

std::vector<__tagQdDeviceNetParam> DeviceTable::getCheckedDeviceParam() const
{
    std::vector<__tagQdDeviceNetParam> records;
    for (TemplateWidget* row : _rows) {
        if (row->isChecked())
            records.push_back(row->data());
    }
    return records;
}
