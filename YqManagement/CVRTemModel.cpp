/*
 * Appends a template row to the given table and keeps its editors in step. setCellWidget hands the
 * editors to the table, so the pointers held here are valid only while the table keeps that row.
 * The constructor fills the fixed choices and default values; initInfo must follow to load the
 * profiles and select mode and schedule. From then on both combos report to stateChange, which
 * tells them apart by sender() and keeps the chosen schedule in m_schName.
 */
#include "CVRTemModel.h"

#include "COnlineSchedule.h"
#include "ClientList.h"
#include "FieldText.h"
#include "QEditBox.h"
#include "QPathEditButton.h"
#include "StorageBox.h"
#include "StorageWords.h"

#include <DialogService.h>
#include <NewStorage.h>

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

#include <QComboBox>
#include <QTableWidget>

namespace {

const int kRowHeight = 21;
const int kMotionDetection = 2;

QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

CVRTemModel::CVRTemModel(const QString& guid, const QString& name, QTableWidget* table, QWidget*)
    : QWidget(nullptr), m_guid(guid), m_name(name)
{
    // The old row count is the index of the new last row, so it is read before the table grows.
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    table->setRowHeight(row, kRowHeight);
    table->setItem(row, 0, fixedItem(QString()));
    table->setItem(row, 1, fixedItem(name));

    m_modeCombo = new QComboBox(table);
    m_modeCombo->setObjectName(QStringLiteral("templateMode"));
    m_modeCombo->addItems(StorageWords::modes());
    // addItems selects the first entry by itself; this leaves the mode open until initInfo.
    m_modeCombo->setCurrentIndex(-1);
    table->setCellWidget(row, 2, m_modeCombo);
    m_schCombo = new QComboBox(table);
    m_schCombo->setObjectName(QStringLiteral("templateSchedule"));
    table->setCellWidget(row, 3, m_schCombo);
    m_editBox = new QEditBox(table);
    m_editBox->setObjectName(QStringLiteral("templateRetention"));
    table->setCellWidget(row, 4, m_editBox);
    m_pathButton = new QPathEditButton(QString(), table);
    m_pathButton->setObjectName(QStringLiteral("templatePath"));
    m_streamCombo = new QComboBox(table);
    m_streamCombo->setObjectName(QStringLiteral("templateStream"));
    m_streamCombo->addItems(StorageWords::streams());
    table->setCellWidget(row, 5, m_streamCombo);

    // The values a newly added channel records with.
    __tagQdChannelParam none;
    qd::zeroFill(none);
    const __tagQdStorageInfo defaults = newStorage(none);
    m_pathButton->setText(fieldText(defaults.DatabasePath));
    m_editBox->setText(QString::number(defaults.ArchiveMaxAge));
    table->setCellWidget(row, 6, m_pathButton);

    // Connected after the filling above, so the constructor triggers no stateChange.
    connect(m_modeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CVRTemModel::stateChange);
    connect(m_schCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CVRTemModel::stateChange);
}

CVRTemModel::~CVRTemModel() = default;

void CVRTemModel::initInfo()
{
    m_schCombo->clear();
    m_schCombo->addItem(StorageWords::edit());
    CClient* client = CClient::GetInstence();
    if (client != nullptr) {
        __tagQdSchedulesInfo filter;
        qd::zeroFill(filter);
        // The handle gives the list back to the client at the end of this block; a null list skips
        // the loop.
        const ClientScheduleList profiles(client,
                                          client->GetSchedulesInfo(dev_req_get_record_schedule, &filter, 0, false));
        for (int i = 0; profiles && i < profiles->count; ++i)
            m_schCombo->addItem(StorageWords::shownName(fieldText(profiles->items[i].Name)));
    }
    m_modeCombo->setCurrentIndex(kMotionDetection);
    // Comes after the mode, whose change selects entry 1, which may be another profile. Without an
    // exact match findText returns -1 and nothing is selected.
    m_schCombo->setCurrentIndex(m_schCombo->findText(StorageWords::always(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CVRTemModel::stateChange(int i)
{
    if (sender() == m_schCombo) {
        // While initInfo refills the combo, "Edit" becomes current as its sole entry and signals;
        // the count check keeps that from opening the dialog. A real pick of "Edit" leaves
        // m_schName at the earlier choice.
        if (m_schCombo->currentText() == StorageWords::edit() && m_schCombo->count() > 1)
            openProfiles();
        else
            m_schName = m_schCombo->currentText();
        return;
    }
    if (sender() != m_modeCombo)
        return;
    if (i == 0 || i == 1) {
        m_schCombo->setEnabled(false);
        // Dropping the selection signals this slot again, which empties m_schName.
        m_schCombo->setCurrentIndex(-1);
    } else if (i == 2 || i == 3) {
        m_schCombo->setEnabled(true);
        // Entry 0 is "Edit", so 1 is the first profile.
        m_schCombo->setCurrentIndex(1);
    }
}

void CVRTemModel::openProfiles()
{
    COnlineSchedule dialog(false, this);
    connect(&dialog, &COnlineSchedule::isChange, this, &CVRTemModel::upSch);
    dialog.setInfo(false);
    dialog.setModal(true);
    DialogService::current().run(dialog);
    // Goes back to the choice made before "Edit". The search is by text because positions may
    // shift when the list is refilled; a name that is gone leaves nothing selected.
    m_schCombo->setCurrentIndex(m_schCombo->findText(m_schName, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
