/*
 * Keeps one process-wide observer pointer and forwards page calls to it.
 */
#include "PageCallObserver.h"

namespace {

PageCallObserver* g_observer = nullptr;

} // namespace

PageCallObserver::~PageCallObserver() = default;

PageCallObserver* PageCallObserver::install(PageCallObserver* observer)
{
    // Handing back the old observer lets a caller put it in place again afterwards.
    PageCallObserver* previous = g_observer;
    g_observer = observer;
    return previous;
}

void PageCallObserver::report(int pageType, const char* what, int type, int value)
{
    if (g_observer != nullptr)
        g_observer->pageCalled(pageType, what, type, value);
}
