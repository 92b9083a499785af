// The module loader the play view and the map page open their web views
// with: a module beside the library gives its entry points, a missing
// module or entry gives null, and nothing is tried twice.
#include <OnDemandModule.h>

#include <gtest/gtest.h>

TEST(OnDemandModule, TheWebCellModuleBesideTheLibraryGivesItsEntry)
{
    OnDemandModule module("libYqPlayViewWeb.so");
    void* create = module.entry("YqCreateWebWnd");
    EXPECT_NE(nullptr, create);
    EXPECT_EQ(create, module.entry("YqCreateWebWnd"));
    EXPECT_EQ(nullptr, module.entry("NoSuchEntry"));
    EXPECT_EQ(nullptr, module.entry(nullptr));
}

TEST(OnDemandModule, AMissingModuleGivesNullForEveryEntry)
{
    OnDemandModule module("libNoSuchWardexModule.so");
    EXPECT_EQ(nullptr, module.entry("YqCreateWebWnd"));
    EXPECT_EQ(nullptr, module.entry("YqCreateWebWnd"));
}
