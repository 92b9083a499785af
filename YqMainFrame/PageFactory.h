// The page table of a workspace: which page a notification on an empty
// workspace makes, and in which state it starts.
#pragma once

#include "YqMainFrameGlobal.h"

#include <yq/YqTypes.h>

#include <functional>

class PageWidget;
class QWidget;

class YQMAINFRAME_EXPORT PageFactory
{
public:
    // The new page (a child of parent) and its initial state, or null for a
    // notification that names no page.
    static PageWidget* create(const YQ::_NOTIFY_PARAM* notification, QWidget* parent, YQ::StateType* initState);

    // Tests put a page of their own in place of a tool-bar command's page;
    // a maker that gives null leaves the command to the table.
    using CommandPageMaker = std::function<PageWidget*(int command, QWidget* parent)>;
    static void setCommandPageMaker(CommandPageMaker maker);
};
