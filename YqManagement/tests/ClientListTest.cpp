// The client list handle: the owner's release call runs once for a list the
// handle holds, at reset or at the end, never for a list handed on.
#include <ClientList.h>

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The tests tell these lists apart by address alone and never read count, so two lists with equal
// contents still count as different ones.
struct FakeList {
    int count = 0;
};

// Hands out lists and notes which came back.
struct FakeOwner {
    // Nothing is freed here, as the lists live on the test's stack; a list given back twice shows
    // as a second entry and does no harm.
    void giveBack(FakeList* list) { returned.push_back(list); }
    std::vector<FakeList*> returned;
};

using Handle = ClientList<&FakeOwner::giveBack>;

static_assert(std::is_same_v<Handle::List, FakeList>);
static_assert(!std::is_copy_constructible_v<Handle> && !std::is_copy_assignable_v<Handle>);
// The handle holds the duty to give a list back once, so a move must not fail halfway and leave it
// unclear which handle still owes it.
static_assert(std::is_nothrow_move_constructible_v<Handle> && std::is_nothrow_move_assignable_v<Handle>);
static_assert(std::is_same_v<ClientStorageList::List, __tagQdStorageInfoList>);

TEST(ClientListHandle, GivesItsListBackOnceAtResetOrEnd)
{
    FakeOwner owner;
    FakeList a;
    FakeList b;
    {
        Handle first(&owner, &a);
        EXPECT_EQ(&a, first.get());
        EXPECT_EQ(&a, first.operator->());
        EXPECT_TRUE(first);
        Handle second(&owner, &b);
        second.reset();
        EXPECT_EQ(std::vector<FakeList*>{&b}, owner.returned) << "reset gives back at that point";
        EXPECT_FALSE(second);
        second.reset();
        EXPECT_EQ(1u, owner.returned.size()) << "an emptied handle gives nothing back again";
    }
    // The inner scope has ended: b came back at the reset, a from the destructor of first, and the
    // emptied second added nothing.
    EXPECT_EQ((std::vector<FakeList*>{&b, &a}), owner.returned);
}

TEST(ClientListHandle, MovesCarryTheListAndEmptyListsStayUntouched)
{
    FakeOwner owner;
    FakeList a;
    FakeList b;
    {
        Handle moved(&owner, &a);
        Handle target(std::move(moved));
        EXPECT_EQ(nullptr, moved.get());
        EXPECT_EQ(&a, target.get());
        Handle other(&owner, &b);
        // Target gives back a before it takes b, and other is left empty, so b comes back only
        // once, when target ends.
        target = std::move(other);
        EXPECT_EQ(std::vector<FakeList*>{&a}, owner.returned) << "an assigned handle gives back what it held";
        EXPECT_EQ(&b, target.get());
        Handle empty(&owner, nullptr);
        Handle none;
        // Through the reference a compiler that warns of a plain self-move does not see one here.
        Handle& same = target;
        target = std::move(same);
        EXPECT_EQ(&b, target.get()) << "a self-move keeps the list";
    }
    EXPECT_EQ((std::vector<FakeList*>{&a, &b}), owner.returned) << "null lists and no owner give nothing back";
}

TEST(ClientListHandle, ReleaseHandsTheListOn)
{
    FakeOwner owner;
    FakeList a;
    {
        Handle handle(&owner, &a);
        EXPECT_EQ(&a, handle.release());
        EXPECT_FALSE(handle);
    }
    // Checked after the scope, so that the destructor of the released handle has had its chance to
    // give a back.
    EXPECT_TRUE(owner.returned.empty());
}

} // namespace
