// The electronic map page as it stands for now: it holds its place in the
// main window with its page record, records what reaches it, and follows
// the tool bar's view and edit commands with its state.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <StandInPage.h>

class YQELECTRONICMAPPAGE_EXPORT YqElectronicMapPage : public StandInPage
{
    Q_OBJECT

public:
    explicit YqElectronicMapPage(QWidget* parent = nullptr);
    ~YqElectronicMapPage() override;

    // Tool-bar command 22 shows the map (state 0), 23 edits it (state 1).
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
};
