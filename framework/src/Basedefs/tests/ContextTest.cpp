// Context records and the id generators behind them.
#include "TestSupport.h"

#include <qd/QdContext.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// One kind of context behind a common face, so the id rules run for all four.
struct Kind {
    // Names the kind in the trace of a failing script.
    const char* name;
    std::function<__tagQdCommonContext*()> alloc;
    std::function<void(__tagQdCommonContext*)> free;
};

// Blank inputs shared by the tests that care about ids and not about content.
__tagQdDeviceParam g_device{};
__tagQdChannelParam g_channel{};
__tagQdWindowDesc g_window{};

// The header is the first member of each context, so its address can be cast back to the full type
// when the record is freed.
std::vector<Kind> allKinds()
{
    return {
        {"device", [] { return &Alloc_DEVICE_CONTEXT(&g_device, 1)->header; },
         [](__tagQdCommonContext* c) { Free_DEVICE_CONTEXT(reinterpret_cast<__tagQdDeviceContext*>(c)); }},
        {"channel", [] { return &Alloc_CHANNEL_CONTEXT(0, &g_channel, 1)->header; },
         [](__tagQdCommonContext* c) { Free_CHANNEL_CONTEXT(reinterpret_cast<__tagQdChannelContext*>(c)); }},
        {"codec", [] { return &Alloc_CODEC_CONTEXT()->header; },
         [](__tagQdCommonContext* c) { Free_CODEC_CONTEXT(reinterpret_cast<__tagQdCodecContext*>(c)); }},
        {"window", [] { return &Alloc_WINDOW_CONTEXT(&g_window)->header; },
         [](__tagQdCommonContext* c) { Free_WINDOW_CONTEXT(reinterpret_cast<__tagQdWindowContext*>(c)); }},
    };
}

// A script of allocations and frees, with ids relative to the first id
// issued (0 in a fresh process): {'a', k} allocates and expects base+k,
// {'f', k} frees the context holding base+k.
struct Step {
    // 'f' frees; the test treats any other letter as an allocation.
    char op;
    unsigned int offset;
};

struct Script {
    const char* what;
    std::vector<Step> steps;
};

// Runs each script against each kind. The generators live as long as the process and earlier tests
// have used them, so ids are compared relative to the first one a script receives.
TEST(IdGeneratorTest, IdsRiseAndTheLastReleasedIdComesBackFirst)
{
    // Second script traced: after 0, 1 and 2 are issued, freeing 0 and then 2 leaves the search
    // starting at 2. The next ids are therefore 2, 3 and 4, while 0 stays free but lies below the
    // starting point.
    const Script scripts[] = {
        {"three in a row, free the middle one, twice more",
         {{'a', 0}, {'a', 1}, {'a', 2}, {'f', 1}, {'a', 1}, {'a', 3}}},
        {"free the first then the last: the last comes back, the first waits",
         {{'a', 0}, {'a', 1}, {'a', 2}, {'f', 0}, {'f', 2}, {'a', 2}, {'a', 3}, {'a', 4}}},
        {"free and take the same id again and again", {{'a', 0}, {'f', 0}, {'a', 0}, {'f', 0}, {'a', 0}, {'a', 1}}},
        {"free all, highest last: counting goes on from it",
         {{'a', 0}, {'a', 1}, {'a', 2}, {'f', 0}, {'f', 1}, {'f', 2}, {'a', 2}, {'a', 3}}},
    };
    for (const Kind& kind : allKinds()) {
        for (const Script& script : scripts) {
            SCOPED_TRACE(std::string(kind.name) + ": " + script.what);
            // Ordered by id, which matters for the cleanup at the end of the script.
            std::map<unsigned int, __tagQdCommonContext*> open;
            bool first = true;
            unsigned int base = 0;
            for (const Step& step : script.steps) {
                if (step.op == 'f') {
                    // Guards the script itself: freeing an offset that is not open would pass a
                    // null record to the free function.
                    ASSERT_EQ(open.count(base + step.offset), 1u);
                    kind.free(open[base + step.offset]);
                    open.erase(base + step.offset);
                    continue;
                }
                __tagQdCommonContext* context = kind.alloc();
                ASSERT_NE(context, nullptr);
                if (first)
                    base = context->id;
                first = false;
                EXPECT_EQ(context->id, base + step.offset);
                open[context->id] = context;
            }
            // Frees in ascending order, so the highest id is released last and becomes the base of
            // the next script. The first script ends holding base to base+3, so the second one
            // starts at that base+3 with nothing above it in use.
            for (auto& entry : open)
                kind.free(entry.second);
        }
    }
}

// The channel, codec and window records are made between the first device id and the next one;
// with a shared generator bare would be first+4, not first+1.
TEST(IdGeneratorTest, KindsCountApartAndJwGenDeviceIdSharesTheDeviceIds)
{
    __tagQdDeviceContext* device = Alloc_DEVICE_CONTEXT(&g_device, 1);
    __tagQdChannelContext* channel = Alloc_CHANNEL_CONTEXT(0, &g_channel, 1);
    __tagQdCodecContext* codec = Alloc_CODEC_CONTEXT();
    __tagQdWindowContext* window = Alloc_WINDOW_CONTEXT(&g_window);
    unsigned int first = device->header.id;

    unsigned int bare = JwGenDeviceID();
    EXPECT_EQ(bare, first + 1);
    __tagQdDeviceContext* second = Alloc_DEVICE_CONTEXT(&g_device, 1);
    EXPECT_EQ(second->header.id, first + 2);
    // Moves the device search back to first+1, which the next device context then receives
    // although first+2 is taken.
    JwReleaseDeviceID(bare);
    __tagQdDeviceContext* third = Alloc_DEVICE_CONTEXT(&g_device, 1);
    EXPECT_EQ(third->header.id, bare);
    // Releasing an id not in use changes nothing.
    JwReleaseDeviceID(first + 100);
    // Had the unknown release moved the search, this would be first+100. Instead it passes first+1
    // and first+2, both in use, and stops at first+3.
    unsigned int next = JwGenDeviceID();
    EXPECT_EQ(next, first + 3);

    JwReleaseDeviceID(next);
    Free_WINDOW_CONTEXT(window);
    Free_CODEC_CONTEXT(codec);
    Free_CHANNEL_CONTEXT(channel);
    Free_DEVICE_CONTEXT(third);
    Free_DEVICE_CONTEXT(second);
    Free_DEVICE_CONTEXT(device);
}

TEST(ContextTest, RecordsAreCopiedIntoOneZeroFilledBlock)
{
    __tagQdDeviceParam devices[2]{};
    std::strcpy(devices[0].name, "gate");
    std::strcpy(devices[1].name, "yard");
    devices[1].port = 8000;
    __tagQdDeviceContext* device = Alloc_DEVICE_CONTEXT(devices, 2);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->deviceCount, 2);
    // 40 is the size of the device context in bytes: the copied records follow it without a gap.
    EXPECT_EQ(reinterpret_cast<char*>(device->devices), reinterpret_cast<char*>(device) + 40);
    EXPECT_EQ(std::memcmp(device->devices, devices, sizeof devices), 0);
    EXPECT_EQ(device->header.object, nullptr);
    EXPECT_EQ(device->header.release, nullptr);
    // Reserved bytes are not written by the allocation after its zero fill, so they show whether
    // the whole block was cleared.
    const uint8_t zero4[4]{};
    EXPECT_EQ(std::memcmp(device->header.reserved4, zero4, 4), 0);
    EXPECT_EQ(std::memcmp(device->reserved28, zero4, 4), 0);

    __tagQdChannelParam channels[3]{};
    channels[2].number = 2;
    std::strcpy(channels[2].name, "east");
    // An odd negative owner shows that the value is stored as given, without a range check.
    __tagQdChannelContext* channel = Alloc_CHANNEL_CONTEXT(-77, channels, 3);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->owner, -77);
    EXPECT_EQ(channel->channelCount, 3);
    EXPECT_EQ(reinterpret_cast<char*>(channel->channels), reinterpret_cast<char*>(channel) + 40);
    EXPECT_EQ(std::memcmp(channel->channels, channels, sizeof channels), 0);

    __tagQdCodecContext* codec = Alloc_CODEC_CONTEXT();
    ASSERT_NE(codec, nullptr);
    const __tagQdCodecContext blank{};
    // The first four bytes hold the id, which differs from run to run; the remainder must match an
    // all-zero record.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(codec) + 4, reinterpret_cast<const char*>(&blank) + 4,
                          sizeof blank - 4),
              0);

    int view = 0;
    // The second value is no valid address. It may be used here because the allocation copies it
    // and does not follow it.
    __tagQdWindowDesc description{&view, reinterpret_cast<void*>(0x1234)};
    __tagQdWindowContext* window = Alloc_WINDOW_CONTEXT(&description);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->nativeWindow, &view);
    EXPECT_EQ(window->userValue, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(window->header.object, nullptr);

    Free_WINDOW_CONTEXT(window);
    Free_CODEC_CONTEXT(codec);
    Free_CHANNEL_CONTEXT(channel);
    Free_DEVICE_CONTEXT(device);
}

// Tells which channel id comes next without using it up: the freed id is the next one issued. It
// goes through an empty context because the channel generator functions are not exported.
unsigned int nextChannelId()
{
    __tagQdChannelContext* probe = Alloc_CHANNEL_CONTEXT(0, nullptr, 0);
    unsigned int id = probe->header.id;
    Free_CHANNEL_CONTEXT(probe);
    return id;
}

TEST(ContextTest, RefusedCountsTakeNoIdAndEmptyChannelListTakesOne)
{
    // Drawing and releasing at once makes this id the next one due, so a refused call that kept an
    // id would show up as a different number below.
    unsigned int deviceProbe = JwGenDeviceID();
    JwReleaseDeviceID(deviceProbe);
    unsigned int channelProbe = nextChannelId();
    for (int count : {0, -1, -1000})
        EXPECT_EQ(Alloc_DEVICE_CONTEXT(&g_device, count), nullptr) << count;
    for (int count : {-1, -1000})
        EXPECT_EQ(Alloc_CHANNEL_CONTEXT(0, &g_channel, count), nullptr) << count;
    // A count without records to copy is refused rather than read from null.
    EXPECT_EQ(Alloc_DEVICE_CONTEXT(nullptr, 1), nullptr);
    // For channels a null list is refused only with a positive count; nextChannelId passes null
    // with 0 and gets a record.
    EXPECT_EQ(Alloc_CHANNEL_CONTEXT(0, nullptr, 2), nullptr);
    EXPECT_EQ(Alloc_WINDOW_CONTEXT(nullptr), nullptr);

    unsigned int deviceAfter = JwGenDeviceID();
    EXPECT_EQ(deviceAfter, deviceProbe) << "a refused device context consumed an id";
    JwReleaseDeviceID(deviceAfter);
    EXPECT_EQ(nextChannelId(), channelProbe) << "a refused channel context consumed an id";

    // A valid pointer with count 0: the record must still answer null for channels instead of an
    // address behind the block.
    __tagQdChannelContext* empty = Alloc_CHANNEL_CONTEXT(5, &g_channel, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->owner, 5);
    EXPECT_EQ(empty->channelCount, 0);
    EXPECT_EQ(empty->channels, nullptr);
    EXPECT_EQ(empty->header.id, channelProbe);
    // The empty context keeps channelProbe in use, so the probe has to move on by one.
    EXPECT_EQ(nextChannelId(), channelProbe + 1) << "an empty channel context holds its id";
    Free_CHANNEL_CONTEXT(empty);

    // Freeing null must do nothing; these calls pass by returning.
    Free_DEVICE_CONTEXT(nullptr);
    Free_CHANNEL_CONTEXT(nullptr);
    Free_CODEC_CONTEXT(nullptr);
    Free_WINDOW_CONTEXT(nullptr);
}

// What the release callback saw of its record.
struct Seen {
    // Counts the calls, so that a callback run twice or not at all is noticed.
    int calls = 0;
    unsigned int id = 0;
    void* object = nullptr;
    int deviceCount = 0;
    std::string secondName;
    bool idStillInUse = false;
};
// Global because the callback receives nothing but the record and has no other place to put its
// findings.
Seen g_seen;

// Fits only device contexts with two or more records, since it casts the header back to that type
// and reads devices[1].
void recordRelease(__tagQdCommonContext* context)
{
    auto* device = reinterpret_cast<__tagQdDeviceContext*>(context);
    ++g_seen.calls;
    g_seen.id = context->id;
    g_seen.object = context->object;
    g_seen.deviceCount = device->deviceCount;
    // Copied into a string, as the record is freed right after the callback returns.
    g_seen.secondName = device->devices[1].name;
    // While the callback runs the record's id must still be taken.
    unsigned int other = JwGenDeviceID();
    // Had the id been released before the callback, the generator would have handed out that same
    // id here.
    g_seen.idStillInUse = other != context->id;
    // This release comes before that of the record's own id, so the record's id is the last one
    // released and the next one issued.
    JwReleaseDeviceID(other);
}

TEST(ContextTest, ReleaseCallbackSeesTheWholeRecordBeforeItsIdIsReused)
{
    g_seen = Seen{};
    __tagQdDeviceParam devices[2]{};
    std::strcpy(devices[1].name, "yard");
    __tagQdDeviceContext* device = Alloc_DEVICE_CONTEXT(devices, 2);
    ASSERT_NE(device, nullptr);
    // Serves only as an address to recognise; the library does not use the object itself.
    int pluginObject = 0;
    device->header.object = &pluginObject;
    device->header.release = &recordRelease;
    // Kept in a local, because the record can no longer be read after the free.
    unsigned int id = device->header.id;

    Free_DEVICE_CONTEXT(device);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.id, id);
    EXPECT_EQ(g_seen.object, &pluginObject);
    EXPECT_EQ(g_seen.deviceCount, 2);
    EXPECT_EQ(g_seen.secondName, "yard");
    EXPECT_TRUE(g_seen.idStillInUse);

    // May land on the same memory as the freed record, so the zero fill has to clear the old
    // callback; the count checked at the end would otherwise reach 2.
    __tagQdDeviceContext* again = Alloc_DEVICE_CONTEXT(devices, 1);
    EXPECT_EQ(again->header.id, id) << "the freed id is the next one issued";
    Free_DEVICE_CONTEXT(again);
    EXPECT_EQ(g_seen.calls, 1) << "no callback set on the new record";
}

TEST(ExportTest, EntryPointsCarryTheirExportedNames)
{
    // RTLD_NOLOAD answers a handle only when the library is already in the process, so the test
    // looks at the copy in use and does not load another. The handle still counts as a reference
    // and is closed at the end.
    void* library = dlopen((testing_support::binDir() + "/libBasedefs.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const struct {
        const char* symbol;
        // False marks names that must not be found: the device pair under its plain C names, since
        // it has C++ linkage, and the generators of the other kinds, which are internal.
        bool exported;
    } names[] = {
        {"Alloc_JW_PLUGIN_MANAGER", true},
        {"Free_JW_PLUGIN_MANAGER", true},
        {"RegisterPluginLibrary", true},
        {"UnRegisterPluginLibrary", true},
        {"FindPluginFunction", true},
        {"Alloc_DEVICE_CONTEXT", true},
        {"Free_DEVICE_CONTEXT", true},
        {"Alloc_CHANNEL_CONTEXT", true},
        {"Free_CHANNEL_CONTEXT", true},
        {"Alloc_CODEC_CONTEXT", true},
        {"Free_CODEC_CONTEXT", true},
        {"Alloc_WINDOW_CONTEXT", true},
        {"Free_WINDOW_CONTEXT", true},
        {"_Z13JwGenDeviceIDv", true},
        {"_Z17JwReleaseDeviceIDj", true},
        {"JwGenDeviceID", false},
        {"JwReleaseDeviceID", false},
        {"_Z14JwGenChannelIDv", false},
        {"_Z12JwGenCodecIDv", false},
        {"_Z13JwGenWindowIDv", false},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.symbol);
        EXPECT_EQ(dlsym(library, name.symbol) != nullptr, name.exported);
    }
    dlclose(library);
}

}  // namespace
