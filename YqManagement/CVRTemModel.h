// The template row above the camera table: its own editors in the cells of
// a one-row table, whose values the page copies into the ticked camera
// rows. The object itself is never shown and has no parent; the table owns
// the editors.
#pragma once

#include "YqManagementGlobal.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QEditBox;
class QPathEditButton;
class QTableWidget;

class YQMANAGEMENT_EXPORT CVRTemModel : public QWidget
{
    Q_OBJECT

public:
    CVRTemModel(const QString& guid, const QString& name, QTableWidget* table, QWidget* parent);
    ~CVRTemModel() override;

    QString schName() const { return m_schName; }

    QComboBox* m_modeCombo = nullptr;
    QComboBox* m_schCombo = nullptr;
    QComboBox* m_streamCombo = nullptr;
    QEditBox* m_editBox = nullptr;
    QPathEditButton* m_pathButton = nullptr;

signals:
    void upSch();

public slots:
    // The profile list again; mode back to "Motion detection", schedule to
    // "ALWAYS".
    void initInfo();
    void stateChange(int i);

private:
    void openProfiles();

    QString m_guid;
    QString m_name;
    QString m_schName;
};
