/*
 * Edits a list of login entries in a table model and writes it out only on OK. The constructor
 * builds the widgets and fills the model through readIniFile; Add and Remove then change the model
 * alone, so Cancel drops the edits by closing. Add, Remove and OK share OnClicked, which tells
 * them apart by sender.
 */
#include "CDevLoginCfg.h"

#include "DefaultDeviceUsers.h"
#include "QLoginConfigDelegate.h"
#include "QLoginConfigModel.h"

#include <DialogService.h>
#include <qd/QdBase.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

CDevLoginCfg::CDevLoginCfg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Set Default User"));
    setObjectName(QStringLiteral("devLoginCfg"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* label = new QLabel(
        tr("If you don't want to input user and password every time,you should add them to this list."), this);
    label->setWordWrap(true);

    _table = new QTableView(this);
    _table->setObjectName(QStringLiteral("tbDefault"));
    _table->setFixedSize(300, 150);
    _model = new QLoginConfigModel(QStringList{tr("User Name"), tr("Password")}, _table);
    _table->setModel(_model);
    _table->setItemDelegate(new QLoginConfigDelegate(_table));
    _table->setFocusPolicy(Qt::NoFocus);
    // With each Qt edit trigger on, merely moving to a cell opens its editor.
    _table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setColumnWidth(0, 100);
    _table->setColumnWidth(1, 100);

    _addBtn = new QPushButton(tr("Add"), this);
    _removeBtn = new QPushButton(tr("Remove"), this);
    _okBtn = new QPushButton(tr("OK"), this);
    _cancelBtn = new QPushButton(tr("Cancel"), this);
    for (QPushButton* button : {_addBtn, _removeBtn, _okBtn, _cancelBtn})
        button->setFixedSize(80, 22);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 2);
    // The table spans two grid rows so that Add and Remove stand beside it; row 3 is only a gap
    // above OK and Cancel.
    grid->addWidget(_table, 1, 0, 2, 1);
    grid->addWidget(_addBtn, 1, 1);
    grid->addWidget(_removeBtn, 2, 1);
    grid->setRowMinimumHeight(3, 10);
    grid->addWidget(_okBtn, 4, 0, Qt::AlignRight);
    grid->addWidget(_cancelBtn, 4, 1);

    connect(_addBtn, &QPushButton::clicked, this, &CDevLoginCfg::OnClicked);
    connect(_removeBtn, &QPushButton::clicked, this, &CDevLoginCfg::OnClicked);
    connect(_okBtn, &QPushButton::clicked, this, &CDevLoginCfg::OnClicked);
    connect(_cancelBtn, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because it fills _model, which must exist by then.
    readIniFile();
}

void CDevLoginCfg::readIniFile()
{
    for (const __tagLoginUserInfo& user : DefaultDeviceUsers::readDefault()) {
        // Each user goes in at rowCount, behind the rows before it, so the table keeps the order
        // of the read.
        _model->insertRow(_model->rowCount(), user);
        _model->ResetModel();
    }
}

void CDevLoginCfg::OnClicked()
{
    // sender() is null outside signal delivery, so a plain call matches no button and does
    // nothing.
    QObject* button = sender();
    if (button == _addBtn)
        addEntry();
    else if (button == _removeBtn)
        removeEntry();
    else if (button == _okBtn)
        save();
}

void CDevLoginCfg::addEntry()
{
    _table->setEnabled(false);
    __tagLoginUserInfo empty;
    // Zeroed so that both texts start empty instead of holding stack contents.
    qd::zeroFill(empty);
    _model->insertRow(_model->rowCount(), empty);
    _model->ResetModel();
    _table->setEnabled(true);
}

void CDevLoginCfg::removeEntry()
{
    // Without a current cell the row is -1 and nothing is removed.
    const int row = _table->currentIndex().row();
    if (row < 0)
        return;
    _model->removeRow(row);
}

void CDevLoginCfg::save()
{
    // The store may run the event loop: no second save meanwhile.
    _table->setEnabled(false);
    setEnabled(false);
    std::unique_ptr<CredentialStore> store = DefaultDeviceUsers::openStore();
    const QString path = DefaultDeviceUsers::filePath();
    const DefaultDeviceUsers::SaveResult result = DefaultDeviceUsers::save(path, _model->users(), store.get());
    // This enables the dialog but not the table, which was disabled on its own and stays so until
    // a failure has been reported. The rows cannot be edited behind the message.
    setEnabled(true);
    switch (result) {
    case DefaultDeviceUsers::SaveResult::Saved:
        // close() leaves the dialog with the rejected result, the same as Cancel, so exec() does
        // not tell a save from a cancel.
        close();
        return;
    case DefaultDeviceUsers::SaveResult::NoStore:
        DialogService::current().ask(
            this,
            DialogMessage::withTexts(QMessageBox::Warning, windowTitle(),
                                     tr("The passwords cannot be kept: no credential store is available. Nothing was "
                                        "saved."),
                                     {tr("Ok")}));
        break;
    case DefaultDeviceUsers::SaveResult::FileError:
        DialogService::current().ask(
            this, DialogMessage::withTexts(QMessageBox::Warning, windowTitle(),
                                           tr("The default users could not be saved to %1.").arg(path), {tr("Ok")}));
        break;
    }
    _table->setEnabled(true);
}
