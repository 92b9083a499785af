/*
 * Shows one web cell's address read-only and lets the Alter button replace it through a modal
 * dialog. init binds the panel to a window and fills the field from the window's tree node. An
 * accepted address then goes to the field, the window and the view item's record, after which the
 * view group model is told that its data changed. The window is held weakly, so the slot asks
 * windowUsable both before and after the dialog.
 */
#include "WebWndProperty.h"

#include "WebWnd.h"
#include "WebWndInputDlg.h"

#include <DialogService.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

WebWndProperty::WebWndProperty(QWidget* parent) : QWidget(parent)
{
    _addressEdit = new QLineEdit();
    _addressEdit->setReadOnly(true);
    _alterBtn = new QPushButton(tr("Alter..."));
    _alterBtn->setFixedSize(80, 22);

    auto* addressRow = new QHBoxLayout();
    addressRow->addWidget(new QLabel(tr("Page Address:")));
    addressRow->addWidget(_addressEdit);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(_alterBtn);
    auto* column = new QVBoxLayout();
    column->addLayout(addressRow);
    column->addLayout(buttonRow);
    setLayout(column);

    connect(_alterBtn, &QPushButton::clicked, this, &WebWndProperty::onAlterBtnClicked);
}

WebWndProperty::~WebWndProperty() = default;

void WebWndProperty::init(WebWnd* wnd)
{
    // Stored before the checks, so a null window unbinds the panel. The early return leaves the
    // field's former text in place.
    _wnd = wnd;
    if (wnd == nullptr || wnd->initNode() == nullptr)
        return;
    CTreeNodeInfo* node = wnd->initNode();
    if (node->GetTreeNodeType() == TreeNodeType_HtmlPage) {
        _addressEdit->setText(wnd->webAddress());
    } else if (node->GetTreeNodeType() == TreeNodeType_ViewItem && node->GetViewItem() != nullptr) {
        _addressEdit->setText(QString::fromStdString(qd::readText(node->GetViewItem()->itemText)));
    }
}

bool WebWndProperty::windowUsable() const
{
    return _wnd != nullptr && _wnd->viewItemNode() != nullptr && _wnd->viewItemNode()->GetViewItem() != nullptr;
}

void WebWndProperty::onAlterBtnClicked()
{
    if (!windowUsable())
        return;
    WebWndInputDlg dialog(nullptr);
    dialog.setWindowTitle(tr("Open"));
    if (DialogService::current().run(dialog) != QDialog::Accepted)
        return;
    // An accepted but empty address counts as no change: the panel cannot blank a page.
    const QString address = dialog.webAddress();
    // The dialog turns the event loop: the window may have gone meanwhile.
    if (address.isEmpty() || !windowUsable())
        return;
    _addressEdit->setText(address);
    _wnd->showWeb(address);
    qd::writeText(_wnd->viewItemNode()->GetViewItem()->itemText, address.toStdString());
    yqViewGroupListModel()->setDataChanged();
}
