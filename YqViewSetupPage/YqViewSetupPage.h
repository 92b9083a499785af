// The view setup page: views are built here from layouts, cameras and
// additional items. The left bar lists the views and what can go into a
// cell, the live view in setting state shows the view being edited and
// takes drops, the property bar shows the view's carousel settings and the
// selected cell's panel. Every change is made on the view-group list
// model's working copy; Save writes it, leaving the page with changes asks.
// GUI thread only.
#pragma once

#include "YqViewSetupPageGlobal.h"

#include <PageWidget.h>

class PlayView;
class PropertyBar;
class QFrame;
class QLabel;
class QPushButton;
class ViewSetupLeftBar;

class YQVIEWSETUPPAGE_EXPORT YqViewSetupPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqViewSetupPage(QWidget* parent = nullptr);
    ~YqViewSetupPage() override;

    YQ::_PageData pageData() const override;
    // Tears the live view down, then asks whether to save unsaved changes.
    void unInit(void* context) override;
    // 13 shows the property bar, 14 hides it; every notification then goes
    // to the live view and the property bar.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    ViewSetupLeftBar* leftBar() const { return _leftBar; }
    PlayView* playView() const { return _playView; }
    PropertyBar* propertyBar() const { return _propertyBar; }
    QPushButton* saveButton() const { return _saveBtn; }

public slots:
    void btnSaveConfClicked();
    void ViewDataChanged();

private:
    void createHeader();
    bool askToSave();

    QFrame* _headerFrame = nullptr;
    QLabel* _headerText = nullptr;
    QPushButton* _saveBtn = nullptr;
    ViewSetupLeftBar* _leftBar = nullptr;
    PlayView* _playView = nullptr;
    PropertyBar* _propertyBar = nullptr;
};
