// The recorder playback page as it stands for now: it holds its place in the main
// window with its page record and records what reaches it.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <StandInPage.h>

class YQNVRPLAYPAGE_EXPORT YqNvrPlayPage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqNvrPlayPage(QWidget* parent = nullptr);
    ~YqNvrPlayPage() override;
};
