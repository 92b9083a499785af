// The options page as it stands for now: it holds its place in the main
// window with its page record and records what reaches it.
#pragma once

#include "YqParamSettingPageGlobal.h"

#include <StandInPage.h>

class YQPARAMSETTINGPAGE_EXPORT YqParamSettingPage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqParamSettingPage(QWidget* parent = nullptr);
    ~YqParamSettingPage() override;
};
