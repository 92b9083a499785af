/*
 * Wraps a picture-map property widget in a fixed-size dialog and keeps what was typed. The
 * constructor sets up the widget and its buttons; a click on the add button copies the three texts
 * into members and accepts.
 */
#include "AddCustomizedMapDlg.h"

#include "AddMapDlgLayout.h"

#include <CustomizeMapNodePropertyWidget.h>
#include <YqLogic.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace emap_page {

AddCustomizedMapDlg::AddCustomizedMapDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addCustomizedMapDlg"));
    setWindowTitle(tr("Add customized map"));
    setFixedSize(300, 230);
    setStyleSheet(g_strStyleSheet);
    m_propertyWidget = new CustomizeMapNodePropertyWidget(nullptr, this);
    m_propertyWidget->_nameEdit->setObjectName(QStringLiteral("mapNameEdit"));
    m_propertyWidget->_imageFileEdit->setObjectName(QStringLiteral("mapImageEdit"));
    // Fills both button pointers, so the connect has to come after it.
    AddMapDlgLayout::build(this, m_propertyWidget, &m_addBtn, &m_cancelBtn);
    connect(m_addBtn, &QPushButton::clicked, this, &AddCustomizedMapDlg::onOkBtnClicked);
}

AddCustomizedMapDlg::~AddCustomizedMapDlg() = default;

void AddCustomizedMapDlg::onOkBtnClicked()
{
    m_name = m_propertyWidget->_nameEdit->text();
    m_imagePath = m_propertyWidget->_imageFileEdit->text();
    m_description = m_propertyWidget->_discriptionEdit->toPlainText();
    // Comes last because it ends a running exec(), after which the caller reads the texts.
    accept();
}

} // namespace emap_page
