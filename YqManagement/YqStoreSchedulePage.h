// The store schedule page as it stands for now: it holds its place in the main
// window with its page record and records what reaches it.
#pragma once

#include "YqManagementGlobal.h"

#include <StandInPage.h>

class YQMANAGEMENT_EXPORT YqStoreSchedulePage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqStoreSchedulePage(QWidget* parent = nullptr);
    ~YqStoreSchedulePage() override;
};
