/*
 * Builds the dialog around a property editor, fills four of its fields with starting values and,
 * on "Add", copies the editor's texts into members before closing as accepted. The getters return
 * those copies, so they stay empty until "Add" has run. "Cancel" is wired by the shared layout and
 * leaves the copies alone.
 */
#include "AddGisMapDlg.h"

#include "AddMapDlgLayout.h"

#include <GisMapNodePropertyWidget.h>
#include <YqLogic.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace emap_page {

AddGisMapDlg::AddGisMapDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addGisMapDlg"));
    setWindowTitle(tr("Add gis map"));
    setFixedSize(300, 430);
    setStyleSheet(g_strStyleSheet);
    m_propertyWidget = new GisMapNodePropertyWidget(nullptr, this);
    m_propertyWidget->_nameEdit->setObjectName(QStringLiteral("mapNameEdit"));
    m_propertyWidget->_xPosEdit->setObjectName(QStringLiteral("mapLngEdit"));
    m_propertyWidget->_yPosEdit->setObjectName(QStringLiteral("mapLatEdit"));
    m_propertyWidget->_zoomEdit->setObjectName(QStringLiteral("mapZoomEdit"));
    m_propertyWidget->_nameEdit->setText(tr("New gis"));
    m_propertyWidget->_xPosEdit->setText(QStringLiteral("113.275"));
    m_propertyWidget->_yPosEdit->setText(QStringLiteral("23.117"));
    m_propertyWidget->_zoomEdit->setText(QStringLiteral("15"));
    // build creates the buttons and writes them into m_addBtn and m_cancelBtn, so the connect
    // below has to follow it: until then m_addBtn is null.
    AddMapDlgLayout::build(this, m_propertyWidget, &m_addBtn, &m_cancelBtn);
    connect(m_addBtn, &QPushButton::clicked, this, &AddGisMapDlg::onOkBtnClicked);
}

AddGisMapDlg::~AddGisMapDlg() = default;

void AddGisMapDlg::onOkBtnClicked()
{
    m_name = m_propertyWidget->_nameEdit->text();
    m_cityName = m_propertyWidget->_cityNameEdit->text();
    m_lng = m_propertyWidget->_xPosEdit->text();
    m_lat = m_propertyWidget->_yPosEdit->text();
    m_zoom = m_propertyWidget->_zoomEdit->text();
    m_description = m_propertyWidget->_discriptionEdit->toPlainText();
    // Comes last because accept ends the dialog, and the caller may read the copies right after.
    accept();
}

} // namespace emap_page
