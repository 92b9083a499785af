// The management pages' records.
#include <YqDeviceMgrPage.h>
#include <YqStoreSchedulePage.h>
#include <YqUserMgrPage.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Each row builds one page through its factory and compares its record with the expected type and
// name.
TEST(ManagementPages, ReportTheirTypeNameAndStayInTheirTab)
{
    // Factories rather than finished pages, so that each page is built inside the loop, under its
    // own trace.
    const struct {
        std::function<std::unique_ptr<PageWidget>()> make;
        int type;
        const char* name;
    } pages[] = {
        {[] { return std::make_unique<YqDeviceMgrPage>(); }, 8, "Device Management"},
        {[] { return std::make_unique<YqStoreSchedulePage>(); }, 9, "Store Schedule"},
        {[] { return std::make_unique<YqUserMgrPage>(); }, 10, "User Management"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        // The page is destroyed when this statement ends; the record is held by value.
        const YQ::_PageData data = p.make()->pageData();
        EXPECT_EQ(p.type, data.pageType);
        EXPECT_EQ(p.name, data.name);
        EXPECT_FALSE(data.independentWindow);
    }
}
