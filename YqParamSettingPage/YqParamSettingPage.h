// The "System Options" page: a header with its Save button, a list with the
// one entry and the general form beside it. The page loads the form from
// params.ini when it is built and writes it back on Save; unsaved edits go
// with the page.
#pragma once

#include "YqParamSettingPageGlobal.h"

#include <PageWidget.h>

class ConfigPageGeneral;
class QListWidget;
class QPushButton;
class QStackedWidget;

class YQPARAMSETTINGPAGE_EXPORT YqParamSettingPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqParamSettingPage(QWidget* parent = nullptr);
    ~YqParamSettingPage() override;

    YQ::_PageData pageData() const override;

public slots:
    void btnSaveConfClicked();
    void onParamDataChanged();

private:
    QPushButton* _saveBtn = nullptr;
    QListWidget* _pageList = nullptr;
    QStackedWidget* _formStack = nullptr;
    ConfigPageGeneral* _general = nullptr;
};
