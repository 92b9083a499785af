// The device management page as it stands for now: it holds its place in the main
// window with its page record and records what reaches it.
#pragma once

#include "YqManagementGlobal.h"

#include <StandInPage.h>

class YQMANAGEMENT_EXPORT YqDeviceMgrPage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqDeviceMgrPage(QWidget* parent = nullptr);
    ~YqDeviceMgrPage() override;
};
