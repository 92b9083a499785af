// The schedule profiles dialog: the operator picks a camera's profile, adds,
// renames and deletes profiles and edits a user profile's week. Renames and
// deletes are written at once; week edits and new profiles only on saving,
// which also puts the chosen profile and record mode into the camera's
// storage record and pushes every storage record a changed profile touches
// to the Wardex server. A top-level window whatever parent it is given.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QDialog>
#include <QString>

#include <vector>

class CScheduleSet;
class QComboBox;
class QPushButton;
class QStackedLayout;
class QTimeEdit;
class QTreeWidget;

class YQMANAGEMENT_EXPORT COnlineSchedule : public QDialog
{
    Q_OBJECT

public:
    // The longest name the profile record holds, in bytes of UTF-8.
    static constexpr int kMaxNameBytes = 63;

    COnlineSchedule(bool online, QWidget* parent);
    ~COnlineSchedule() override;

    // For a camera: its name in the title, the profile it uses and its
    // record mode.
    void setInfo(const QString& chnName, const QString& schName, const QString& chnGuid, int mode);
    // For no camera.
    void setInfo(bool);

    QComboBox* profileCombo() const { return m_combo; }
    CScheduleSet* weekEditor() const { return m_week; }
    QTimeEdit* startEdit() const { return m_start; }
    QTimeEdit* endEdit() const { return m_end; }
    QComboBox* dayCombo() const { return m_day; }
    const std::vector<__tagQdSchedulesInfo>& profiles() const { return m_profiles; }

signals:
    void isChange();

public slots:
    void saveSchedule();
    // False when something was refused or not stored; the edits stay.
    bool saveCurrentSchedule();
    void renameCurrentSchedule();
    void deleteCurrentSchedule();
    void schChange(const QString& iName);
    void setSchedule();

private:
    QWidget* initOnlinePeriod(const QString& schName);
    void getAllSchedule();
    void setGuiEnabled(bool enabled);

    void addProfile();
    // Stores the week editor's text into the profile it shows; false, and
    // nothing stored, when the text does not fit the record.
    bool keepEdits();
    // Back to the profile shown before, without running the selection.
    void revertSelection();
    bool nameRefused(const QString& name, bool withStoredNames);
    int profileIndex(const QString& guid) const;
    int profileNamed(const QString& shown) const;
    QString itemGuid(int item) const;
    void warn(const QString& text, const QString& button);

    struct SavePlan;
    bool storeProfiles(SavePlan& plan);
    std::vector<__tagQdStorageInfo> collectStorage(const SavePlan& plan) const;
    bool pushStorage(std::vector<__tagQdStorageInfo>& records);
    void restartServer();

    const bool m_online;
    std::vector<__tagQdSchedulesInfo> m_profiles;
    int m_currentItem = -1;
    int m_mode = 0;
    QString m_schName;
    QString m_chnGuid;

    QTreeWidget* m_tree = nullptr;
    QStackedLayout* m_stack = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    CScheduleSet* m_week = nullptr;
    QTimeEdit* m_start = nullptr;
    QTimeEdit* m_end = nullptr;
    QComboBox* m_day = nullptr;
    QPushButton* m_setPeriod = nullptr;
};
