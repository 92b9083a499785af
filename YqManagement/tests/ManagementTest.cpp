// The management pages' records and the service control's test seam.
#include <ServiceControl.h>
#include <YqDeviceMgrPage.h>
#include <YqStoreSchedulePage.h>
#include <YqUserMgrPage.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

TEST(ManagementPages, ReportTheirTypeNameAndStayInTheirTab)
{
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
        const YQ::_PageData data = p.make()->pageData();
        EXPECT_EQ(p.type, data.pageType);
        EXPECT_EQ(p.name, data.name);
        EXPECT_FALSE(data.independentWindow);
    }
}

TEST(ServiceControl, DefaultsAndTheTestSeam)
{
    EXPECT_EQ(3, CheckServiceStatus("server"));
    EXPECT_TRUE(StartSevice("server"));

    std::string checked;
    std::string started;
    setServiceControlForTest(
        [&](const char* name) {
            checked = name;
            return 4;
        },
        [&](const char* name) {
            started = name;
            return false;
        });
    EXPECT_EQ(4, CheckServiceStatus("a"));
    EXPECT_FALSE(StartSevice("b"));
    EXPECT_EQ("a", checked);
    EXPECT_EQ("b", started);

    // Each empty function restores its own default.
    setServiceControlForTest([](const char*) { return 4; }, {});
    EXPECT_EQ(4, CheckServiceStatus("a"));
    EXPECT_TRUE(StartSevice("b"));
    setServiceControlForTest({}, {});
    EXPECT_EQ(3, CheckServiceStatus("a"));
    EXPECT_TRUE(StartSevice("b"));
}
