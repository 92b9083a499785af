/*
 * Joins the header, the left bar, the play view and the property bar into one page and passes
 * notifications on to the last two. A view click or deletion reported to setNotify also shows or
 * hides the property bar. The view model's change signal reveals the save button; saving happens
 * through that button or in unInit, which asks first when unsaved changes remain.
 */
#include "YqViewSetupPage.h"

#include "PropertyBar.h"
#include "ViewSetupLeftBar.h"

#include <DialogService.h>
#include <PlayView.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

YqViewSetupPage::YqViewSetupPage(QWidget* parent) : PageWidget(parent)
{
    setObjectName(QStringLiteral("viewSetupPage"));
    createHeader();

    _playView = new PlayView(this);
    _playView->init(YQ::RealPlayTab, YQ::SettingState, nullptr);

    _leftBar = new ViewSetupLeftBar(this);
    _propertyBar = new PropertyBar(this);
    // No view is chosen yet; setNotify shows the bar at the first view click.
    _propertyBar->hide();

    auto* body = new QHBoxLayout();
    body->addWidget(_leftBar);
    body->addWidget(_playView);
    body->addWidget(_propertyBar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_headerFrame);
    layout->addLayout(body);

    connect(yqViewGroupListModel(), &ViewGroupListModel::viewDataChanged, this,
            &YqViewSetupPage::ViewDataChanged);
    connect(_saveBtn, &QPushButton::clicked, this, &YqViewSetupPage::btnSaveConfClicked);
}

YqViewSetupPage::~YqViewSetupPage() = default;

void YqViewSetupPage::createHeader()
{
    _headerFrame = new QFrame(this);
    _headerFrame->setObjectName(QStringLiteral("pageHeaderFrame"));
    _headerFrame->setFixedHeight(37);
    _headerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _headerFrame->setFrameShape(QFrame::Box);
    _headerFrame->setFrameShadow(QFrame::Plain);

    _headerText = new QLabel(tr("View Setup"), _headerFrame);
    _headerText->setObjectName(QStringLiteral("pageHeaderText"));
    _saveBtn = new QPushButton(tr("Save"), _headerFrame);
    _saveBtn->setObjectName(QStringLiteral("saveBtn"));
    _saveBtn->setFixedSize(60, 22);
    _saveBtn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    _saveBtn->hide();

    auto* layout = new QHBoxLayout(_headerFrame);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->setSpacing(0);
    layout->addWidget(_headerText);
    layout->addStretch();
    layout->addWidget(_saveBtn, 2);
}

YQ::_PageData YqViewSetupPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::ViewSetupPage;
    data.name = tr("View Setup");
    return data;
}

// True for Ok. The answer is the position in the button list, Ok 0 and Cancel 1, with escape set
// to 1; whatever is not 0 makes unInit throw the changes away.
bool YqViewSetupPage::askToSave()
{
    DialogMessage box = DialogMessage::withRoles(
        QMessageBox::Question, tr("Question"), tr("View data has been changed,do you want to save to database?"),
        {{tr("Ok"), QMessageBox::AcceptRole}, {tr("Cancel"), QMessageBox::RejectRole}});
    box.defaultButton = 0;
    box.escapeButton = 1;
    return DialogService::current().ask(this, box) == 0;
}

void YqViewSetupPage::unInit(void*)
{
    // Comes before giveupSavingToDatabase, which frees the view nodes.
    _playView->unInit(nullptr);
    ViewGroupListModel* views = yqViewGroupListModel();
    if (!views->isDataChanged())
        return;
    if (askToSave()) {
        views->saveToDatabase();
        return;
    }
    views->giveupSavingToDatabase();
    // The reload freed every view node of the working copy: nothing here
    // may go on pointing at one.
    YQ::_NOTIFY_PARAM gone;
    gone.type = YQ::NotifyViewDeleting;
    // The node is already freed, and both property widgets clear on this type without reading the
    // data.
    gone.data = nullptr;
    _propertyBar->setNotify(&gone);
    _propertyBar->hide();
    _leftBar->forgetLastClickedView();
}

void YqViewSetupPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    if (notification->type == YQ::NotifyViewClicked)
        _propertyBar->show();
    else if (notification->type == YQ::NotifyViewDeleting)
        _propertyBar->hide();
    // Types other than the two above leave the bar's visibility alone but are passed on just the
    // same.
    _playView->setNotify(notification);
    _propertyBar->setNotify(notification);
}

void YqViewSetupPage::btnSaveConfClicked()
{
    setCursor(Qt::WaitCursor);
    // The save runs within this call, hence the wait cursor around it. The button disappears on
    // success and stays for another try on failure.
    _saveBtn->setVisible(!yqViewGroupListModel()->saveToDatabase());
    setCursor(Qt::ArrowCursor);
}

void YqViewSetupPage::ViewDataChanged()
{
    _saveBtn->show();
}
