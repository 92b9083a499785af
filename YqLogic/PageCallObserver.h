// Told of each call a page's host makes on it (init, unInit, notifications,
// events, tab and state): how a test watches what reaches a page. The
// program installs none, so the pages report to nobody there. GUI thread
// only, as the pages' calls are.
#pragma once

#include "YqLogicGlobal.h"

class YQLOGIC_EXPORT PageCallObserver
{
public:
    virtual ~PageCallObserver();

    // what: the call's name ("init", "setNotify", ...); type and value as
    // the page gives them for that call.
    virtual void pageCalled(int pageType, const char* what, int type, int value) = 0;

    // The one observer of the process, not owned; null removes it. Gives
    // the observer it replaces.
    static PageCallObserver* install(PageCallObserver* observer);
    // Hands the call to the installed observer, if any.
    static void report(int pageType, const char* what, int type, int value);
};
