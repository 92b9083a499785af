// The export list page as it stands for now: it holds its place in the main
// window with its page record and records what reaches it.
#pragma once

#include "YqExportListPageGlobal.h"

#include <StandInPage.h>

class YQEXPORTLISTPAGE_EXPORT YqExportListPage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqExportListPage(QWidget* parent = nullptr);
    ~YqExportListPage() override;
};
