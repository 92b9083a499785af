/*
 * Builds a fixed-size box that shows the skin's logo beside the version label and closes with
 * accept when OK is clicked.
 */
#include "AboutDlg.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

AboutDlg::AboutDlg(QWidget* parent)
    : QDialog(parent)
{
    auto* logo = new QLabel(this);
    logo->setObjectName("aboutLogo");
    logo->setFixedSize(48, 48);
    // A missing skin image leaves the label empty; the box works all the same.
    logo->setPixmap(yqSkinMgr()->getPixmap("MainFrame", "title-logo.png", QSize(), -1, -1));
    auto* version = new QLabel(tr("Version:"), this);
    version->setObjectName("aboutVersion");
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("aboutOkBtn");
    ok->setFixedSize(80, 22);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The logo spans rows 0 and 1 while the label sits in row 1, level with the logo's lower half;
    // the button has row 2.
    layout->addWidget(logo, 0, 0, 2, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(ok, 2, 1, Qt::AlignRight);
    setWindowTitle(tr("About"));
    setFixedSize(400, 120);
}
