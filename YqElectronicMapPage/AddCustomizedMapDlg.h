// Asks for a new picture map or region: name, picture file and description,
// typed into the client logic's picture-map editor made without a node, so
// typing changes no map. The texts are taken as typed.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QDialog>
#include <QString>

class CustomizeMapNodePropertyWidget;
class QPushButton;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT AddCustomizedMapDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AddCustomizedMapDlg(QWidget* parent = nullptr);
    ~AddCustomizedMapDlg() override;

    // Filled by "Add".
    QString name() const { return m_name; }
    QString imagePath() const { return m_imagePath; }
    QString description() const { return m_description; }

    CustomizeMapNodePropertyWidget* propertyWidget() const { return m_propertyWidget; }
    QPushButton* addButton() const { return m_addBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }

public slots:
    void onOkBtnClicked();

private:
    QString m_name;
    QString m_imagePath;
    QString m_description;
    CustomizeMapNodePropertyWidget* m_propertyWidget = nullptr;
    QPushButton* m_addBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};

} // namespace emap_page
