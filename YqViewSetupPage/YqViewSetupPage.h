// The view setup page as it stands for now: it holds its place in the main
// window with its page record and records what reaches it.
#pragma once

#include "YqViewSetupPageGlobal.h"

#include <StandInPage.h>

class YQVIEWSETUPPAGE_EXPORT YqViewSetupPage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqViewSetupPage(QWidget* parent = nullptr);
    ~YqViewSetupPage() override;
};
