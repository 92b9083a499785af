// The page table of a workspace: which page a notification on an empty
// workspace makes, and in which state it starts.
#pragma once

#include <yq/YqTypes.h>

class PageWidget;
class QWidget;

class PageFactory
{
public:
    // The new page (a child of parent) and its initial state, or null for a
    // notification that names no page.
    static PageWidget* create(const YQ::_NOTIFY_PARAM* notification, QWidget* parent, YQ::StateType* initState);
};
