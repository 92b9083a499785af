/*
 * Edits weekly schedule profiles on working copies in m_profiles and writes them to the database
 * on OK; renaming and deleting write at once. One of the setInfo calls must come first, since it
 * builds the page with the combo and the week editor. Combo item 0 asks for a new profile, the
 * others carry a profile's GUID, and m_currentItem remembers the item whose week is in the editor.
 * schChange moves edits into the old profile before it loads the new one. A save of record
 * schedules also updates the storage records of the cameras concerned.
 */
#include "COnlineSchedule.h"

#include "CScheduleSet.h"
#include "ClientList.h"
#include "ConnectionServer.h"
#include "FieldText.h"
#include "StorageBox.h"
#include "StorageWords.h"
#include "WeekScheduleText.h"

#include <DialogService.h>
#include <ServiceControl.h>
#include <YqLogic.h>

#include <qd/QdClientSDK.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedLayout>
#include <QStringList>
#include <QTime>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kServerName[] = "Orvane_Server";

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(80, 22);
    return b;
}

bool sameGuid(const __tagQdSchedulesInfo& a, const __tagQdSchedulesInfo& b)
{
    return fieldText(a.Guid) == fieldText(b.Guid);
}

} // namespace

// What a save found and stored: the changed and new profiles and what the
// camera's own profile is.
struct COnlineSchedule::SavePlan {
    // Holds the profiles that were written; saveCurrentSchedule may add the chosen profile
    // unedited, so that collectStorage gives it to the camera.
    std::vector<__tagQdSchedulesInfo> changed;
    // Profiles whose write failed: no record may be given them.
    QStringList unstored;
    // Taken from the chosen combo item; empty when no profile is chosen.
    QString currentGuid;
    // Set only when new periods of the chosen profile were stored as an update, so that other
    // cameras using it get them too.
    bool currentChanged = false;
};

// The parent argument is ignored: the dialog is a top-level window that no parent deletes, so its
// lifetime is up to the creator. m_online picks the texts here and, later, the online or record
// request codes in the schedule calls to the client.
COnlineSchedule::COnlineSchedule(bool online, QWidget*) : QDialog(nullptr), m_online(online)
{
    setObjectName(QStringLiteral("COnlineSchedule"));
    setStyleSheet(g_strStyleSheet);
    setFixedSize(1000, 600);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(0);
    splitter->setChildrenCollapsible(false);
    m_tree = new QTreeWidget(splitter);
    m_tree->setFixedWidth(180);
    m_tree->setHeaderHidden(true);
    m_tree->setFocusPolicy(Qt::NoFocus);
    auto* period = new QTreeWidgetItem(m_tree, {m_online ? tr("Online Period") : tr("Record Period")});
    m_tree->setCurrentItem(period);
    auto* right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("rWidget"));
    right->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedLayout(right);
    m_stack->setContentsMargins(0, 0, 0, 0);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 10, 5);
    buttons->setSpacing(10);
    buttons->addStretch(10);
    QPushButton* ok = button(tr("OK"), this);
    ok->setObjectName(QStringLiteral("scheduleOk"));
    QPushButton* cancel = button(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("scheduleCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &COnlineSchedule::saveSchedule);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
}

COnlineSchedule::~COnlineSchedule() = default;

// schName is compared with the combo texts, so it must be the name as shown, not as stored. The
// GUID and the mode are only kept here; collectStorage uses them when it builds the camera's
// record.
void COnlineSchedule::setInfo(const QString& chnName, const QString& schName, const QString& chnGuid, int mode)
{
    setWindowTitle(tr("Schedule Properties - %1").arg(chnName));
    m_schName = schName;
    m_chnGuid = chnGuid;
    m_mode = mode;
    m_stack->addWidget(initOnlinePeriod(schName));
}

// Without a channel GUID a save assigns no profile to a camera; it stores the profiles and
// refreshes the records that already use them. The bool is not read.
void COnlineSchedule::setInfo(bool)
{
    setWindowTitle(tr("Schedule Properties"));
    m_stack->addWidget(initOnlinePeriod(QString()));
}

QWidget* COnlineSchedule::initOnlinePeriod(const QString& schName)
{
    auto* page = new QGroupBox(m_online ? tr("Online schedule") : tr("Record schedule"));
    page->setContentsMargins(6, 0, 6, 6);

    auto* profileLabel = new QLabel(m_online ? tr("Online schedule:") : tr("Record schedule:"), page);
    profileLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_combo = new QComboBox(page);
    m_combo->setObjectName(QStringLiteral("scheduleCombo"));
    m_combo->setFixedSize(150, 22);
    m_rename = button(tr("Rename"), page);
    m_rename->setObjectName(QStringLiteral("scheduleRename"));
    m_delete = button(tr("Delete"), page);
    m_delete->setObjectName(QStringLiteral("scheduleDelete"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(m_combo, 0, Qt::AlignTop);
    choice->addWidget(m_rename, 0, Qt::AlignTop);
    choice->addWidget(m_delete, 0, Qt::AlignTop);
    auto* leftTop = new QVBoxLayout;
    leftTop->addWidget(profileLabel);
    leftTop->addLayout(choice);
    auto* legendLabel = new QLabel(tr("Schedule legend:"), page);
    legendLabel->setAlignment(Qt::AlignRight);
    auto* legend = new QLabel(page);
    legend->setObjectName(QStringLiteral("lbTime"));
    legend->setFixedSize(67, 20);
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(new QLabel(page));
    legendRow->addWidget(legend);
    auto* rightTop = new QVBoxLayout;
    rightTop->addWidget(legendLabel);
    rightTop->addLayout(legendRow);
    auto* top = new QHBoxLayout;
    top->addLayout(leftTop);
    top->addStretch();
    top->addLayout(rightTop);

    m_week = new CScheduleSet(page);

    auto* startLabel = new QLabel(tr("Start time:"), page);
    startLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_start = new QTimeEdit(QTime(0, 0), page);
    m_start->setObjectName(QStringLiteral("periodStart"));
    m_start->setDisplayFormat(QStringLiteral("hh:mm"));
    auto* endLabel = new QLabel(tr("End time:"), page);
    endLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_end = new QTimeEdit(QTime(23, 59), page);
    m_end->setObjectName(QStringLiteral("periodEnd"));
    m_end->setDisplayFormat(QStringLiteral("hh:mm"));
    auto* dayLabel = new QLabel(tr("Day:"), page);
    dayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_day = new QComboBox(page);
    m_day->setObjectName(QStringLiteral("periodDay"));
    // The order is fixed: setSchedule passes the index on to the week editor, 0 for all days and 1
    // to 7 for Monday to Sunday.
    m_day->addItems({tr("All"), tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"), tr("Friday"),
                     tr("Saturday"), tr("Sunday")});
    m_setPeriod = button(tr("Set Period"), page);
    m_setPeriod->setObjectName(QStringLiteral("setPeriod"));
    auto* periodRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{startLabel, m_start, endLabel, m_end, dayLabel, m_day, m_setPeriod})
        periodRow->addWidget(w);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addWidget(m_week, 10);
    layout->addLayout(periodRow, 1);

    m_combo->insertItem(0, StorageWords::addNew());
    // The first item became current by itself; no profile is chosen yet.
    m_combo->setCurrentIndex(-1);
    // Connected only after the index was set to -1, so that this reset does not run schChange.
    connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { schChange(m_combo->itemText(index)); });
    connect(m_rename, &QPushButton::clicked, this, &COnlineSchedule::renameCurrentSchedule);
    connect(m_delete, &QPushButton::clicked, this, &COnlineSchedule::deleteCurrentSchedule);
    connect(m_setPeriod, &QPushButton::clicked, this, &COnlineSchedule::setSchedule);

    getAllSchedule();
    // A name not found gives -1 and the entry for adding is 0; both fall back to item 1, the first
    // profile. With no profiles the count is 1, so nothing is selected. Otherwise the change from
    // -1 runs schChange, which loads the week into the editor.
    int item = m_combo->findText(schName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item <= 0)
        item = 1;
    if (item < m_combo->count())
        m_combo->setCurrentIndex(item);
    return page;
}

void COnlineSchedule::getAllSchedule()
{
    m_profiles.clear();
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;
    __tagQdSchedulesInfo filter;
    qd::zeroFill(filter);
    const ClientScheduleList list(
        client, client->GetSchedulesInfo(m_online ? dev_req_get_online_schedule : dev_req_get_record_schedule, &filter,
                                         0, false));
    if (!list)
        return;
    // Filling the combo selects nothing yet; no selection may run.
    const QSignalBlocker block(m_combo);
    for (int i = 0; i < list->count; ++i) {
        // The GUID travels with the item because the shown text may differ from the stored name
        // and changes on a rename.
        m_profiles.push_back(list->items[i]);
        m_combo->addItem(StorageWords::shownName(fieldText(list->items[i].Name)), fieldText(list->items[i].Guid));
    }
}

// The combo is left out, so another profile can still be chosen while the shown one is locked.
void COnlineSchedule::setGuiEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_rename, m_delete, m_start, m_end, m_day, m_setPeriod, m_week})
        w->setEnabled(enabled);
}

// The order matters: keepEdits needs m_currentItem to point at the item being left, so it is
// updated last. If the edits cannot be kept, the selection goes back and nothing is loaded.
void COnlineSchedule::schChange(const QString& iName)
{
    if (!keepEdits()) {
        revertSelection();
        return;
    }
    if (iName == StorageWords::addNew()) {
        addProfile();
        return;
    }
    const int found = profileNamed(iName);
    if (found >= 0) {
        const __tagQdSchedulesInfo& profile = m_profiles[static_cast<size_t>(found)];
        m_week->setSchedule(fieldText(profile.Schedules));
        // Profiles of another type than the one addProfile assigns are shown but cannot be edited,
        // renamed or deleted here.
        setGuiEnabled(profile.SchedulesType == 3);
    }
    m_currentItem = m_combo->currentIndex();
}

// Copies the editor's week into the profile in m_profiles; nothing is sent to the database. True
// also covers the cases with nothing to copy: no profile shown, or no change. False means the text
// did not fit the field, and the callers then stay on the profile and do not save.
bool COnlineSchedule::keepEdits()
{
    const int shown = profileIndex(itemGuid(m_currentItem));
    if (shown < 0)
        return true;
    __tagQdSchedulesInfo& profile = m_profiles[static_cast<size_t>(shown)];
    const QString week = m_week->getSchedule();
    if (week == fieldText(profile.Schedules))
        return true;
    if (!writeField(profile.Schedules, week)) {
        warn(tr("The week holds too many periods to be stored (at most %1 characters). Remove some periods first.")
                 .arg(WeekScheduleText::kMaxLength),
             tr("OK"));
        return false;
    }
    return true;
}

void COnlineSchedule::revertSelection()
{
    // Without the block, going back would run schChange a second time.
    QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(m_currentItem);
}

// The new profile lives only in m_profiles until a save finds its GUID missing from the database
// and adds it.
void COnlineSchedule::addProfile()
{
    QString name;
    if (!DialogService::current().askText(this, tr("Add profile"), tr("Name:"), &name) || name.isEmpty()) {
        revertSelection();
        return;
    }
    if (nameRefused(name, false)) {
        revertSelection();
        return;
    }
    // This is still item 0, which has no GUID. When the last line selects the new item, schChange
    // calls keepEdits for item 0, finds no profile and copies nothing. With the old index left in
    // place, the fresh week would overwrite the profile shown before.
    m_currentItem = m_combo->currentIndex();
    m_week->setSchedule(QStringLiteral("New"));
    setGuiEnabled(true);

    __tagQdSchedulesInfo profile;
    qd::zeroFill(profile);
    CClient::GetGuid(profile.Guid, sizeof(profile.Guid));
    writeField(profile.Name, name);
    writeField(profile.Schedules, m_week->getSchedule());
    profile.SchedulesType = 3;
    m_profiles.push_back(profile);
    m_combo->addItem(name, fieldText(profile.Guid));
    m_combo->setCurrentIndex(m_combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Adding compares with the shown names only; renaming also compares with the stored ones, which
// may be worded differently. The limit counts UTF-8 bytes, so an accented letter can take two of
// them.
bool COnlineSchedule::nameRefused(const QString& name, bool withStoredNames)
{
    bool taken = m_combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    for (size_t i = 0; withStoredNames && !taken && i < m_profiles.size(); ++i)
        taken = fieldText(m_profiles[i].Name) == name;
    if (taken) {
        warn(tr("Name already exists"), tr("OK"));
        return true;
    }
    // A cut name would be another name.
    if (name.toUtf8().size() > kMaxNameBytes) {
        warn(tr("The name is too long: at most %1 bytes.").arg(kMaxNameBytes), tr("OK"));
        return true;
    }
    return false;
}

void COnlineSchedule::renameCurrentSchedule()
{
    QString name;
    if (!DialogService::current().askText(this, tr("Rename profile"), tr("Name:"), &name) || name.isEmpty())
        return;
    if (nameRefused(name, true))
        return;
    const int found = profileNamed(m_combo->currentText());
    CClient* client = CClient::GetInstence();
    if (found < 0 || client == nullptr)
        return;
    // The change is made on a copy, so a refused write leaves both the profile in m_profiles and
    // the combo with the old name.
    __tagQdSchedulesInfo copy = m_profiles[static_cast<size_t>(found)];
    writeField(copy.Name, name);
    if (client->SetSchedulesInfo(m_online ? dev_req_update_online_schedule : dev_req_update_record_schedule, &copy, 1) < 0) {
        warn(tr("Rename the schedule failed!"), tr("Ok"));
        return;
    }
    m_profiles[static_cast<size_t>(found)] = copy;
    m_combo->setItemText(m_currentItem, name);
    // Only the reload is wanted: the storage records carry the profile's name.
    ClientStorageList(client, client->GetStorageInfo(dev_req_get_all_storage_info, nullptr, 0, true)).reset();
    emit isChange();
}

void COnlineSchedule::deleteCurrentSchedule()
{
    const int found = profileNamed(m_combo->currentText());
    CClient* client = CClient::GetInstence();
    if (found < 0 || client == nullptr)
        return;
    const QString guid = fieldText(m_profiles[static_cast<size_t>(found)].Guid);
    __tagQdStorageInfo filter;
    qd::zeroFill(filter);
    ClientStorageList storages(client, client->GetStorageInfo(dev_req_get_all_storage_info, &filter, 0, false));
    // Unread records could name the profile: deleting it would leave them
    // pointing at nothing.
    if (!storages) {
        warn(tr("The cameras' storage settings cannot be read, so the schedule is not deleted."), tr("Ok"));
        return;
    }
    bool used = false;
    for (int i = 0; i < storages->count && !used; ++i)
        used = fieldText(storages->items[i].schedule.Guid) == guid;
    storages.reset();
    if (used) {
        warn(tr("Schedule is in use, you can not delete"), tr("Ok"));
        return;
    }
    if (StorageBox::ask(this, QMessageBox::Warning, tr("Are you sure to delete the current schedule?"),
                        {tr("Yes"), tr("No")}) != 0)
        return;
    __tagQdSchedulesInfo copy = m_profiles[static_cast<size_t>(found)];
    if (client->SetSchedulesInfo(m_online ? dev_req_delete_online_schedule : dev_req_delete_record_schedule, &copy, 1) < 0) {
        warn(tr("Delete schedule failed!"), tr("Ok"));
        return;
    }
    m_combo->setCurrentIndex(m_combo->findData(guid) - 1);
    m_profiles.erase(m_profiles.begin() + profileIndex(guid));
    // The selection the removal makes must see the items as they are then.
    const int removed = m_combo->findData(guid);
    // Removing an item shifts the later ones up: with item 2 removed, a remembered 5 becomes 4 and
    // a remembered 1 stays. If the removed item itself is remembered, -1 makes keepEdits skip it
    // when the removal changes the selection.
    if (m_currentItem == removed)
        m_currentItem = -1;
    else if (m_currentItem > removed)
        --m_currentItem;
    m_combo->removeItem(removed);
    emit isChange();
}

void COnlineSchedule::setSchedule()
{
    // Passing the times through hh:mm text cuts the seconds, so only whole minutes are compared.
    const QTime start = QTime::fromString(m_start->time().toString(QStringLiteral("hh:mm")), QStringLiteral("hh:mm"));
    const QTime end = QTime::fromString(m_end->time().toString(QStringLiteral("hh:mm")), QStringLiteral("hh:mm"));
    // From 10:00 an end of 10:04 is refused and 10:05 is accepted; an end before the start gives a
    // negative span and is refused too.
    if (start.msecsTo(end) < 300000) {
        warn(tr("Start time can not be less than the end time, and the interval can not be less than 5 minutes"),
             tr("Ok"));
        return;
    }
    const QString endText = end.toString(QStringLiteral("hh:mm"));
    // QTime cannot hold 24:00, so the end is worked out in numbers. 23:59 is off the five-minute
    // grid: 59 plus 5 is 64, which carries to hour 24 minute 4, and an hour of 24 or more is
    // written as 24:00.
    int hours = endText.left(2).toInt();
    int minutes = endText.right(2).toInt();
    if ((hours * 60 + minutes) % 5 != 0) {
        minutes += 5;
        if (minutes > 60) {
            minutes -= 60;
            ++hours;
        }
    }
    const QString rounded = hours >= 24 ? QStringLiteral("24:00")
                                        : QStringLiteral("%1:%2")
                                              .arg(hours, 2, 10, QLatin1Char('0'))
                                              .arg(minutes, 2, 10, QLatin1Char('0'));
    m_week->setSchedule(start.toString(QStringLiteral("hh:mm")), rounded, m_day->currentIndex());
}

void COnlineSchedule::saveSchedule()
{
    if (saveCurrentSchedule())
        close();
}

// A false result keeps the dialog open. The steps build on each other: edits go into m_profiles,
// then the profiles go to the database, and only then the storage records are built, so that a
// profile whose write failed can be left out.
bool COnlineSchedule::saveCurrentSchedule()
{
    if (!keepEdits())
        return false;
    if (m_combo->currentText() != StorageWords::addNew())
        schChange(m_combo->currentText());

    SavePlan plan;
    plan.currentGuid = itemGuid(m_combo->currentIndex());
    const bool stored = storeProfiles(plan);
    const int current = profileIndex(plan.currentGuid);
    const bool listed = std::any_of(plan.changed.begin(), plan.changed.end(),
                                    [&](const auto& p) { return fieldText(p.Guid) == plan.currentGuid; });
    // Choosing another profile for the camera is a change even if the profile itself was not
    // edited, so it joins the list here. The check on listed prevents a duplicate, which would
    // give the camera two records.
    if (!m_chnGuid.isEmpty() && m_combo->currentText() != m_schName && current >= 0 && !listed
        && !plan.unstored.contains(plan.currentGuid)) {
        plan.changed.push_back(m_profiles[static_cast<size_t>(current)]);
    }
    bool saved = stored;
    std::vector<__tagQdStorageInfo> records = collectStorage(plan);
    if (!records.empty() && !pushStorage(records))
        saved = false;
    emit isChange();
    return saved;
}

// The database is read afresh and compared by GUID: a profile missing there is added, one with a
// different week is updated. Names are not compared, as a rename writes its own. After a refused
// write the comparison finds the same profiles again, so another save retries them.
bool COnlineSchedule::storeProfiles(SavePlan& plan)
{
    CClient* client = CClient::GetInstence();
    __tagQdSchedulesInfo filter;
    qd::zeroFill(filter);
    ClientScheduleList stored(
        client, client == nullptr
                    ? nullptr
                    : client->GetSchedulesInfo(m_online ? dev_req_get_online_schedule : dev_req_get_record_schedule,
                                               &filter, 0, false));
    if (!stored) {
        warn(tr("Invalid modify,Connect to the database fails!"), tr("Ok"));
        return true;
    }
    std::vector<__tagQdSchedulesInfo> changed;
    std::vector<__tagQdSchedulesInfo> added;
    for (const __tagQdSchedulesInfo& profile : m_profiles) {
        const __tagQdSchedulesInfo* begin = stored->items;
        const __tagQdSchedulesInfo* end = begin + stored->count;
        const auto* same = std::find_if(begin, end, [&](const auto& s) { return sameGuid(s, profile); });
        if (same == end)
            added.push_back(profile);
        else if (fieldText(same->Schedules) != fieldText(profile.Schedules))
            changed.push_back(profile);
    }
    // The pointer named same leads into this list, so the list may be released only after the
    // loop.
    stored.reset();

    bool ok = true;
    if (!changed.empty()) {
        plan.currentChanged = std::any_of(changed.begin(), changed.end(),
                                          [&](const auto& p) { return fieldText(p.Guid) == plan.currentGuid; });
        if (client->SetSchedulesInfo(m_online ? dev_req_update_online_schedule : dev_req_update_record_schedule,
                                     changed.data(), static_cast<int>(changed.size())) < 0) {
            ok = false;
            plan.currentChanged = false;
            for (const __tagQdSchedulesInfo& profile : changed)
                plan.unstored.append(fieldText(profile.Guid));
            changed.clear();
        }
    }
    // A refused update does not stop the additions; each batch drops only its own profiles from
    // the plan.
    if (!added.empty()) {
        if (client->SetSchedulesInfo(m_online ? dev_req_add_online_schedule : dev_req_add_record_schedule,
                                     added.data(), static_cast<int>(added.size())) < 0) {
            ok = false;
            for (const __tagQdSchedulesInfo& profile : added)
                plan.unstored.append(fieldText(profile.Guid));
            added.clear();
        }
    }
    plan.changed = changed;
    plan.changed.insert(plan.changed.end(), added.begin(), added.end());
    if (!ok) {
        warn(tr("The schedules could not be saved to the database! Your changes are kept; try saving again."),
             tr("Ok"));
    }
    return ok;
}

std::vector<__tagQdStorageInfo> COnlineSchedule::collectStorage(const SavePlan& plan) const
{
    std::vector<__tagQdStorageInfo> records;
    CClient* client = CClient::GetInstence();
    if (m_online || client == nullptr || plan.changed.empty())
        return records;
    __tagQdStorageInfo filter;
    qd::zeroFill(filter);
    const ClientStorageList storages(client, client->GetStorageInfo(dev_req_get_all_storage_info, &filter, 0, false));
    if (!storages)
        return records;
    // Suppose the dialog is open for camera A while B and C use profile Q. Choosing Q for A
    // without editing it yields one record, for A. If Q's week was edited too, A, B and C get one
    // each. If A's former profile was edited before the switch to Q, it goes to its other cameras
    // but not to A, so A is not listed twice.
    for (const __tagQdSchedulesInfo& profile : plan.changed) {
        const QString guid = fieldText(profile.Guid);
        const bool isCurrent = guid == plan.currentGuid;
        for (int i = 0; i < storages->count; ++i) {
            const __tagQdStorageInfo& stored = storages->items[i];
            __tagQdStorageInfo copy = stored;
            copy.schedule = profile;
            const QString channel = fieldText(stored.Channel_Guid);
            if (fieldText(stored.schedule.Guid) == guid && channel != m_chnGuid && (!isCurrent || plan.currentChanged))
                records.push_back(copy);
            // Only the camera the dialog was opened for takes the mode from setInfo; the others
            // keep theirs.
            if (channel == m_chnGuid && isCurrent) {
                copy.DbSaveMode = m_mode;
                records.push_back(copy);
            }
        }
    }
    return records;
}

// The edited camera's record goes to the configuration first, then the whole list goes to the
// server. A failure of the first step ends the save before the server is told. A failure of the
// second, a missing connection included, leads to a restart of the server and still returns true.
bool COnlineSchedule::pushStorage(std::vector<__tagQdStorageInfo>& records)
{
    CClient* client = CClient::GetInstence();
    for (__tagQdStorageInfo& record : records) {
        if (m_chnGuid.isEmpty() || fieldText(record.Channel_Guid) != m_chnGuid)
            continue;
        if (client->SetStorageInfo(dev_req_update_storage_info, &record, 1) < 0) {
            // The server would record by settings the configuration lacks.
            warn(tr("The camera's recording settings could not be saved! Nothing was sent to the server."), tr("Ok"));
            return false;
        }
    }
    const int handle = connectionServer();
    int result = -1;
    if (handle >= 0) {
        result = QdSdkSetStorageParam(handle, dev_req_update_storage_info, records.data(),
                                      static_cast<int>(records.size()), nullptr, this);
        QdSdkDisConnectDevice(handle);
    }
    if (result < 0)
        restartServer();
    return true;
}

void COnlineSchedule::restartServer()
{
    StorageBox::ask(this, QMessageBox::Information, tr("Server error, restart the server!"), {tr("OK")});
    if (StopSevice(kServerName))
        StartSevice(kServerName);
}

// An empty GUID is turned away up front, as it stands for no selection or for the entry that adds
// a profile.
int COnlineSchedule::profileIndex(const QString& guid) const
{
    if (guid.isEmpty())
        return -1;
    for (size_t i = 0; i < m_profiles.size(); ++i) {
        if (fieldText(m_profiles[i].Guid) == guid)
            return static_cast<int>(i);
    }
    return -1;
}

// Shown names are turned back into stored ones first, because getAllSchedule filled the combo with
// the shown form. With equal names the first profile wins.
int COnlineSchedule::profileNamed(const QString& shown) const
{
    const QString name = StorageWords::storedName(shown);
    for (size_t i = 0; i < m_profiles.size(); ++i) {
        if (fieldText(m_profiles[i].Name) == name)
            return static_cast<int>(i);
    }
    return -1;
}

// An index out of range, such as -1 for no selection, gives an empty GUID, which profileIndex
// answers with -1; callers need no range check of their own.
QString COnlineSchedule::itemGuid(int item) const
{
    return item < 0 || item >= m_combo->count() ? QString() : m_combo->itemData(item, Qt::UserRole).toString();
}

void COnlineSchedule::warn(const QString& text, const QString& buttonText)
{
    StorageBox::ask(this, QMessageBox::Warning, text, {buttonText});
}
