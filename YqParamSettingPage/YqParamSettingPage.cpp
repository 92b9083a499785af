/*
 * Builds the options page and carries the parameters between the form and a fresh ClientParams
 * object. The constructor assembles the widgets and fills the form. An edit then reaches
 * onParamDataChanged(), which shows the Save button, and a click on it writes the form out and
 * hides the button again. Whether that button is hidden is the page's own record of unsaved edits.
 */
#include "YqParamSettingPage.h"

#include "ConfigPageGeneral.h"
#include "FrameBox.h"

#include <ClientParams.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

YqParamSettingPage::YqParamSettingPage(QWidget* parent) : PageWidget(parent)
{
    auto* header = new FrameBox(this);
    header->setObjectName(QStringLiteral("pageHeaderFrame"));
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* title = new QLabel(tr("System Options"), header);
    title->setObjectName(QStringLiteral("pageHeaderText"));
    header->AddTitile(title);
    _saveBtn = new QPushButton(tr("Save"), header);
    _saveBtn->setObjectName(QStringLiteral("btnSaveConf"));
    _saveBtn->setFixedSize(60, 22);
    _saveBtn->hide();
    header->AddControls(_saveBtn);
    connect(_saveBtn, &QPushButton::clicked, this, &YqParamSettingPage::btnSaveConfClicked);

    _pageList = new QListWidget(this);
    _pageList->setObjectName(QStringLiteral("optionPageList"));
    _pageList->setFixedWidth(280);
    _pageList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    _pageList->addItem(tr("System Options"));
    _pageList->setCurrentRow(0);

    _formStack = new QStackedWidget(this);
    _formStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _general = new ConfigPageGeneral(_formStack);
    _formStack->addWidget(_general);

    auto* body = new QHBoxLayout;
    body->addWidget(_pageList);
    body->addWidget(_formStack);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(body);

    _general->readParams(ClientParams());
    // Only now: loading must not show the Save button.
    connect(_general, &ConfigPageGeneral::dataChanged, this, &YqParamSettingPage::onParamDataChanged);
}

YqParamSettingPage::~YqParamSettingPage() = default;

YQ::_PageData YqParamSettingPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::OptionsPage;
    data.name = tr("Options");
    return data;
}

void YqParamSettingPage::onParamDataChanged()
{
    // isHidden() reads the button's own flag, so the test also holds while the page itself is not
    // on screen.
    if (_saveBtn->isHidden())
        _saveBtn->show();
}

void YqParamSettingPage::btnSaveConfClicked()
{
    // The form is written before the button goes. Once it is hidden, the next edit brings it back
    // through onParamDataChanged().
    _general->writeParams(ClientParams());
    _saveBtn->hide();
}
