// The tree-based containers against the standard ones, with the red-black
// rules checked after every change.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "AlgorithmMs.h"
#include "ListMs.h"
#include "UintMap.h"
#include "UintSet.h"
#include "XMap.h"
#include "protocol_splitter.h"

namespace {

// Black height of the subtree, or -1 when a rule is broken.
int checkSubtree(RBTree* tree, MsNode* n, MsNode* parent, int* nodes)
{
    // Runs random operations on the containers and on standard counterparts side by side and
    // compares the answers. Helpers walk a whole tree to verify links, colours, order and count,
    // and callbacks collect keys or free values. Fixed seeds make a failing run repeat. The
    // smaller tests spell out edge cases of neighbours, dispatch by key, list order and selection.
    // The release counter is global, so the tests that read it reset it first.
    if (n == nullptr)
        return 1;
    (*nodes)++;
    if (n->parent != parent)
        return -1;
    if (n->color == MS_NODE_RED) {
        if ((n->left && n->left->color == MS_NODE_RED) || (n->right && n->right->color == MS_NODE_RED))
            return -1;
    }
    // compare takes the search key first, so passing the child's key must give SMALLER on the left
    // and GREATER on the right.
    if (n->left && tree->compare(tree->context, n->left->key, n->key) != RBTREE_SMALLER)
        return -1;
    if (n->right && tree->compare(tree->context, n->right->key, n->key) != RBTREE_GREATER)
        return -1;
    int l = checkSubtree(tree, n->left, n, nodes);
    int r = checkSubtree(tree, n->right, n, nodes);
    if (l < 0 || r < 0 || l != r)
        return -1;
    // A null child counts 1, so a black leaf returns 2 and a red leaf 1. A red node adds nothing,
    // but its two sides must still agree.
    return l + (n->color == MS_NODE_BLACK ? 1 : 0);
}

::testing::AssertionResult redBlackValid(RBTree* tree)
{
    if (tree->root != nullptr && tree->root->color != MS_NODE_BLACK)
        return ::testing::AssertionFailure() << "red root";
    int nodes = 0;
    if (checkSubtree(tree, tree->root, nullptr, &nodes) < 0)
        return ::testing::AssertionFailure() << "red-black rule broken";
    // The walk above counted the nodes it reached, so this catches a stored count that drifted
    // from the tree.
    if (nodes != tree->count)
        return ::testing::AssertionFailure() << "count " << tree->count << " but " << nodes << " nodes";
    return ::testing::AssertionSuccess();
}

int g_released = 0;
// Values must come from new uint64_t. The count lets a test check how many were released.
void countRelease(void* value)
{
    g_released++;
    delete static_cast<uint64_t*>(value);
}

struct Walk {
    std::vector<uint64_t> keys;
    // The default is out of reach, so the walk runs to the end.
    size_t stopAfter = SIZE_MAX;
};

void* collect(MsNode* node, void* argument)
{
    Walk* walk = static_cast<Walk*>(argument);
    walk->keys.push_back(UintMapGetKey(node));
    // A non-null result ends the inorder walk and becomes its return value. The node is recorded
    // before the test, so with stopAfter 3 the third node is both stored and returned.
    return walk->keys.size() >= walk->stopAfter ? node : nullptr;
}

TEST(UintMap, RandomOperationsMatchStdMap)
{
    std::mt19937_64 rng(20240521);
    UintMap* map = UintMapCreate(countRelease);
    std::map<uint64_t, uint64_t> ref;
    g_released = 0;
    for (int step = 0; step < 20000; ++step) {
        // Small key range so inserts, finds and deletes collide often; a few
        // keys at the ends of the unsigned range check the comparison.
        uint64_t key = rng() % 600;
        // The last ten draws map to the top of the range, for example 593 to UINT64_MAX - 3.
        if (key >= 590)
            key = UINT64_MAX - (key - 590);
        int op = static_cast<int>(rng() % 4);
        if (op <= 1) {
            uint64_t* value = new uint64_t(rng());
            MsNode* node = UintMapInsert(map, key, value, 8);
            bool fresh = ref.find(key) == ref.end();
            ASSERT_EQ(node != nullptr, fresh);
            if (fresh) {
                ref[key] = *value;
            } else {
                // A refused insert leaves the value with the caller, and the map must still hold
                // the earlier one.
                delete value;
                EXPECT_EQ(*static_cast<uint64_t*>(MsNodeData(UintMapFind(map, key))), ref[key]);
            }
        } else if (op == 2) {
            void* data = nullptr;
            int extra = 0;
            int found = UintMapDelete(map, key, &data, &extra);
            ASSERT_EQ(found == 1, ref.count(key) == 1);
            // A delete that is given a data pointer passes ownership out instead of calling
            // countRelease, so the value is freed here.
            if (found) {
                EXPECT_EQ(*static_cast<uint64_t*>(data), ref[key]);
                EXPECT_EQ(extra, 8);
                delete static_cast<uint64_t*>(data);
                ref.erase(key);
            }
        } else {
            MsNode* node = UintMapFind(map, key);
            ASSERT_EQ(node != nullptr, ref.count(key) == 1);
            // upper_bound is the first key strictly above, whether or not key itself is present,
            // and RBTreeFindBigger must match that.
            auto up = ref.upper_bound(key);
            MsNode* bigger = RBTreeFindBigger(map, &key);
            ASSERT_EQ(bigger != nullptr, up != ref.end());
            if (bigger) {
                EXPECT_EQ(UintMapGetKey(bigger), up->first);
            }
            // lower_bound is the first key not below key, so the entry before it is the largest
            // strictly smaller one; at begin there is none.
            auto low = ref.lower_bound(key);
            MsNode* smaller = RBTreeFindSmaller(map, &key);
            ASSERT_EQ(smaller != nullptr, low != ref.begin());
            if (smaller) {
                EXPECT_EQ(UintMapGetKey(smaller), std::prev(low)->first);
            }
        }
        // The check visits the whole tree; it runs at every 97th step and once more after the
        // loop.
        if (step % 97 == 0) {
            ASSERT_TRUE(redBlackValid(map)) << "after step " << step;
            ASSERT_EQ(UintMapSize(map), static_cast<int>(ref.size()));
        }
    }
    ASSERT_TRUE(redBlackValid(map));
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(UintMapGetKey(UintMapMin(map)), ref.begin()->first);
    EXPECT_EQ(UintMapGetKey(UintMapMax(map)), ref.rbegin()->first);

    Walk all;
    EXPECT_EQ(UintMapInorder(map, collect, &all), nullptr);
    std::vector<uint64_t> expected;
    for (auto& kv : ref)
        expected.push_back(kv.first);
    EXPECT_EQ(all.keys, expected);

    Walk firstThree;
    firstThree.stopAfter = 3;
    MsNode* stoppedAt = static_cast<MsNode*>(UintMapInorder(map, collect, &firstThree));
    ASSERT_NE(stoppedAt, nullptr);
    EXPECT_EQ(UintMapGetKey(stoppedAt), expected[2]);
    EXPECT_EQ(firstThree.keys.size(), 3u);

    // The successor and predecessor walks agree with the order.
    MsNode* n = UintMapMin(map);
    for (size_t i = 0; i < expected.size(); ++i, n = RBTreeBiger(map, n))
        ASSERT_EQ(UintMapGetKey(n), expected[i]);
    EXPECT_EQ(n, nullptr);

    int remaining = UintMapSize(map);
    // Reset so that only the releases made by UintMapDestroy count, one for each remaining node.
    g_released = 0;
    UintMapDestroy(map);
    EXPECT_EQ(g_released, remaining);
}

TEST(UintMap, BiggerAndSmallerAtTheEnds)
{
    UintMap* map = UintMapCreate(nullptr);
    for (uint64_t k : {10u, 20u, 30u})
        UintMapInsert(map, k, nullptr, 0);
    uint64_t key = 30;
    EXPECT_EQ(RBTreeFindBigger(map, &key), nullptr);
    key = 10;
    EXPECT_EQ(RBTreeFindSmaller(map, &key), nullptr);
    // 25 is not in the map, yet its neighbours are found: 30 above and 20 below.
    key = 25;
    EXPECT_EQ(UintMapGetKey(RBTreeFindBigger(map, &key)), 30u);
    EXPECT_EQ(UintMapGetKey(RBTreeFindSmaller(map, &key)), 20u);
    UintMapDestroy(map);
}

TEST(UintSet, RandomOperationsMatchStdSet)
{
    std::mt19937_64 rng(7);
    UintSet* set = UintSetCreate();
    std::set<uint64_t> ref;
    for (int step = 0; step < 10000; ++step) {
        uint64_t key = rng() % 300;
        switch (rng() % 3) {
        case 0:
            // Insert answers 1 only for a new key, like the bool in the pair std::set returns.
            ASSERT_EQ(UintSetInsert(set, key), ref.insert(key).second ? 1 : 0);
            break;
        case 1:
            ASSERT_EQ(UintSetDelete(set, key), static_cast<int>(ref.erase(key)));
            break;
        default:
            ASSERT_EQ(UintSetFind(set, key), static_cast<int>(ref.count(key)));
        }
        if (step % 101 == 0) {
            ASSERT_TRUE(redBlackValid(set));
        }
    }
    ASSERT_EQ(UintSetSize(set), static_cast<int>(ref.size()));
    EXPECT_EQ(UintSetMin(set), *ref.begin());
    EXPECT_EQ(UintSetMax(set), *ref.rbegin());
    UintSetDestroy(set);
}

TEST(XMap, BytesCompareUnsignedFirstByteFirst)
{
    std::mt19937 rng(3);
    // There is no release function, because the values are plain integers stored as pointers.
    XMap* map = XMapCreate(nullptr, 3);
    std::map<std::vector<uint8_t>, intptr_t> ref;
    // The key bytes allow 4 * 5 * 2 = 40 distinct keys, so duplicates and successful deletes are
    // frequent.
    for (int step = 0; step < 5000; ++step) {
        // Bytes above 0x7F order after the others.
        std::vector<uint8_t> key = {static_cast<uint8_t>(rng() % 4 * 0x50), static_cast<uint8_t>(rng() % 5),
                                    static_cast<uint8_t>(rng() % 3 ? 0xF0 : 0x01)};
        // Starts at 1, so no stored value is a null pointer and 0 below can only mean that there
        // is no neighbour.
        intptr_t value = step + 1;
        if (rng() % 3 != 0) {
            bool fresh = ref.emplace(key, value).second;
            ASSERT_EQ(XMapInsert(map, key.data(), reinterpret_cast<void*>(value), 8) != nullptr, fresh);
        } else {
            void* out = nullptr;
            auto it = ref.find(key);
            ASSERT_EQ(XMapDelete(map, key.data(), &out, nullptr), it != ref.end() ? 1 : 0);
            if (it != ref.end()) {
                EXPECT_EQ(reinterpret_cast<intptr_t>(out), it->second);
                ref.erase(it);
            }
        }
        // Checked on every step, so key may have just been added or removed; the neighbours
        // exclude it either way.
        auto up = ref.upper_bound(key);
        EXPECT_EQ(reinterpret_cast<intptr_t>(XMapBiggerData(map, key.data())), up == ref.end() ? 0 : up->second);
        auto low = ref.lower_bound(key);
        EXPECT_EQ(reinterpret_cast<intptr_t>(XMapSmallerData(map, key.data())),
                  low == ref.begin() ? 0 : std::prev(low)->second);
    }
    ASSERT_TRUE(redBlackValid(map->tree));
    EXPECT_EQ(XMapSize(map), static_cast<int>(ref.size()));
    EXPECT_EQ(reinterpret_cast<intptr_t>(XMapMinData(map)), ref.begin()->second);
    EXPECT_EQ(reinterpret_cast<intptr_t>(XMapMaxData(map)), ref.rbegin()->second);
    XMapDestroy(map);
}

int g_splitCalls = 0;
int splitCallback(void* data, int length, void* user, void* extra)
{
    g_splitCalls++;
    // Each argument leaves its mark on the sum, so the expected 8 + 7 + 1000 shows that all four
    // arrived.
    return length + *static_cast<int*>(user) + (data == extra ? 1000 : 0);
}

TEST(PtcSplitter, RegisterParseRevoke)
{
    // The key length is 4, so the terminator of the literals is not part of a key.
    PtcSplitter* splitter = PtcSplitterNew(4);
    int user = 7;
    char payload[8] = {};
    EXPECT_EQ(PtcSplitterParser(splitter, "AAAA", payload, 8, nullptr), -1);
    EXPECT_EQ(g_splitCalls, 0);
    EXPECT_EQ(PtcSplitterRegister(splitter, "AAAA", splitCallback, &user), 0);
    // The second registration must not replace the first: splitCallback would dereference its null
    // user.
    EXPECT_EQ(PtcSplitterRegister(splitter, "AAAA", splitCallback, nullptr), -1);
    EXPECT_EQ(PtcSplitterParser(splitter, "AAAA", payload, 8, payload), 8 + 7 + 1000);
    EXPECT_EQ(PtcSplitterParser(splitter, "AAAB", payload, 8, nullptr), -1);
    EXPECT_EQ(PtcSplitterRevoke(splitter, "AAAA"), 0);
    EXPECT_EQ(PtcSplitterRevoke(splitter, "AAAA"), -1);
    EXPECT_EQ(PtcSplitterParser(splitter, "AAAA", payload, 8, nullptr), -1);
    EXPECT_EQ(g_splitCalls, 1);
    PtcSplitterRegister(splitter, "CCCC", splitCallback, &user);
    PtcSplitterFree(splitter);  // frees the remaining registration (checked by the leak checker)
}

TEST(MsList, OrderAndRemoval)
{
    g_released = 0;
    MsList* list = MsListCreate(countRelease);
    EXPECT_EQ(MsListPopFront(list), nullptr);
    MsListPushBack(list, new uint64_t(2), 0);
    MsNode* first = MsListPushFront(list, new uint64_t(1), 0);
    MsListPushBack(list, new uint64_t(4), 0);
    MsListInsertAfter(list, MsListNext(first), new uint64_t(3), 0);
    std::vector<uint64_t> seen;
    // MsListBegin is a position before the first element, so the walk starts at its successor and
    // stops at MsListEnd, which holds no element either.
    for (MsNode* n = MsListNext(MsListBegin(list)); n != MsListEnd(list); n = MsListNext(n))
        seen.push_back(*static_cast<uint64_t*>(MsNodeData(n)));
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 3, 4}));
    MsNode* back = MsListPopBack(list);
    EXPECT_EQ(*static_cast<uint64_t*>(MsNodeData(back)), 4u);
    // Popping detaches the node without releasing it, so value and node are freed by hand.
    countRelease(MsNodeData(back));
    MsNodeDestroy(back);
    MsListRemove(list, first);
    countRelease(MsNodeData(first));
    MsNodeDestroy(first);
    EXPECT_EQ(MsListSize(list), 2);
    EXPECT_EQ(*static_cast<uint64_t*>(MsListFront(list)), 2u);
    EXPECT_EQ(*static_cast<uint64_t*>(MsListBack(list)), 3u);
    MsListDestroy(list);
    // Two values were released by hand and two by MsListDestroy.
    EXPECT_EQ(g_released, 4);
}

TEST(Uint64NthElement, SelectsWithinTheGivenCount)
{
    std::mt19937_64 rng(11);
    for (int round = 0; round < 50; ++round) {
        std::vector<uint64_t> values(20);
        for (auto& v : values)
            v = rng() % 1000;
        std::vector<uint64_t> original = values;
        // Only the first 16 of the 20 values take part. The 8 is one-based, so the 8th smallest
        // must land at index 7.
        Uint64NthElement(values.data(), 16, 8);
        std::vector<uint64_t> sorted(original.begin(), original.begin() + 16);
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(values[7], sorted[7]);
        for (int i = 0; i < 7; ++i)
            ASSERT_LE(values[i], values[7]);
        for (int i = 8; i < 16; ++i)
            ASSERT_GE(values[i], values[7]);
        EXPECT_TRUE(std::is_permutation(values.begin(), values.begin() + 16, original.begin()));
        // The four values past the count must stay untouched.
        EXPECT_TRUE(std::equal(values.begin() + 16, values.end(), original.begin() + 16));
    }
}

}  // namespace
