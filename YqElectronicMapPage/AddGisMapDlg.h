// Asks for a new GIS map: name, centre city, longitude, latitude, zoom and
// description, typed into the client logic's GIS editor made without a
// node. Starts at "New gis", 113.275, 23.117, zoom 15; the texts are taken
// as typed, the zoom unchecked.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QDialog>
#include <QString>

class GisMapNodePropertyWidget;
class QPushButton;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT AddGisMapDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AddGisMapDlg(QWidget* parent = nullptr);
    ~AddGisMapDlg() override;

    // Filled by "Add".
    QString name() const { return m_name; }
    QString cityName() const { return m_cityName; }
    QString lng() const { return m_lng; }
    QString lat() const { return m_lat; }
    QString zoom() const { return m_zoom; }
    QString description() const { return m_description; }

    GisMapNodePropertyWidget* propertyWidget() const { return m_propertyWidget; }
    QPushButton* addButton() const { return m_addBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }

public slots:
    void onOkBtnClicked();

private:
    QString m_name;
    QString m_cityName;
    QString m_lng;
    QString m_lat;
    QString m_zoom;
    QString m_description;
    GisMapNodePropertyWidget* m_propertyWidget = nullptr;
    QPushButton* m_addBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};

} // namespace emap_page
