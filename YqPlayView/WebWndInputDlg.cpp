#include "WebWndInputDlg.h"

#include <DialogService.h>
#include <YqLogic.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The button starts without a parent; it gets the dialog as parent, and so as owner, once its
// layout is installed there by setLayout.
QPushButton* button(const QString& text)
{
    auto* b = new QPushButton(text);
    b->setFixedSize(80, 22);
    return b;
}

} // namespace

WebWndInputDlg::WebWndInputDlg(QWidget* parent) : QDialog(parent)
{
    setStyleSheet(g_strStyleSheet);
    auto* label =
        new QLabel(tr("Enter the URL that you want to open, or the path of the HTML page on the local computer:"));
    _addressEdit = new QLineEdit(QStringLiteral("http://"));
    _browseBtn = button(tr("Browse..."));
    _okBtn = button(tr("OK"));
    // Makes Enter in the address field act as OK.
    _okBtn->setDefault(true);
    _cancelBtn = button(tr("Cancel"));

    auto* addressRow = new QHBoxLayout();
    addressRow->addWidget(_addressEdit);
    addressRow->addWidget(_browseBtn);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(_okBtn);
    buttonRow->addWidget(_cancelBtn);
    auto* column = new QVBoxLayout();
    column->addWidget(label);
    column->addLayout(addressRow);
    column->addLayout(buttonRow);
    setLayout(column);
    setFixedSize(445, 100);

    connect(_browseBtn, &QPushButton::clicked, this, &WebWndInputDlg::onBtnPreviewClicked);
    connect(_okBtn, &QPushButton::clicked, this, &WebWndInputDlg::onBtnOKClicked);
    connect(_cancelBtn, &QPushButton::clicked, this, &WebWndInputDlg::onBtnCancelClicked);
}

WebWndInputDlg::~WebWndInputDlg() = default;

QString WebWndInputDlg::webAddress() const
{
    return _addressEdit->text();
}

void WebWndInputDlg::onBtnPreviewClicked()
{
    const QString path = DialogService::current().chooseOpenFile(this, tr("Open HTML File"), QStringLiteral(" "),
                                                                 tr("HTML file(*.html *.htm);;All file(*.*)"));
    // An empty path leaves the typed address in place.
    if (!path.isEmpty())
        _addressEdit->setText(path);
}

void WebWndInputDlg::onBtnOKClicked()
{
    accept();
}

void WebWndInputDlg::onBtnCancelClicked()
{
    reject();
}
