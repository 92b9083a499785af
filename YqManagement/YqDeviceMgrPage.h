// The device management page (page type 8): a header over the added and
// the found devices; it stays in its tab.
#pragma once

#include <YqManagementGlobal.h>

#include <PageWidget.h>

class AddDevicesWidget;

class YQMANAGEMENT_EXPORT YqDeviceMgrPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqDeviceMgrPage(QWidget* parent = nullptr);
    ~YqDeviceMgrPage() override;

    YQ::_PageData pageData() const override;

    // What reaches the page goes to the page call observer, and is
    // otherwise handled as by every page.
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    AddDevicesWidget* body() const { return _body; }

private:
    // To the installed page call observer.
    void trace(const char* what, int type, int value) const;

    AddDevicesWidget* _body = nullptr;
};
