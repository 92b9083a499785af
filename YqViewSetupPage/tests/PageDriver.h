// The view setup page in the test world: made, shown and handed every
// notification within the call, as the main window routes them; the left
// bar's lists and the property bar's boxes at hand.
#pragma once

#include "SetupWorld.h"

#include <ItemPropertyWidget.h>
#include <PropertyBar.h>
#include <ViewPropertyWidget.h>
#include <ViewSetupLeftBar.h>
#include <YqViewSetupPage.h>

#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstring>

namespace setup_test {

// An int32 of the view record at a byte offset, as stored.
inline int32_t recordInt(CTreeNodeInfo* view, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(view->GetViewInfo()) + offset, sizeof value);
    return value;
}

class PageDriver {
public:
    explicit PageDriver(SetupWorld& world)
    {
        page = world.show(std::make_unique<YqViewSetupPage>(), [this](const YQ::_NOTIFY_PARAM* n) {
            page->setNotify(n);
        });
        viewsList = page->leftBar()->findChild<QListView*>("viewsList");
        checkBox = page->propertyBar()->findChild<QCheckBox*>("enableCarouselCheckBox");
        spinBox = page->propertyBar()->findChild<QSpinBox*>("carouselTimeBox");
    }

    // The working copy's view node (the one the page edits).
    CTreeNodeInfo* view(const std::string& guid) { return nodeAt(viewRow(guid)); }
    QModelIndex viewRow(const std::string& guid) { return viewRowIn(viewsList, guid); }
    void clickView(const std::string& guid) { clickViewIn(viewsList, guid); }
    bool saveShown() const { return !page->saveButton()->isHidden(); }
    bool propertyBarShown() const { return !page->propertyBar()->isHidden(); }
    QWidget* cellPanel() const { return page->propertyBar()->itemProperty()->currentPanel(); }
    CTreeNodeInfo* shownView() const { return page->propertyBar()->viewProperty()->currentView(); }

    YqViewSetupPage* page = nullptr;
    QListView* viewsList = nullptr;
    QCheckBox* checkBox = nullptr;
    QSpinBox* spinBox = nullptr;
};

} // namespace setup_test
