// Context records handed to every access plug-in and display call, and the
// exports of the plug-in registry (Basedefs) that loads plug-ins and
// allocates those records. Contexts are allocated zero-filled with malloc
// and freed with free by the registry; plug-ins use the object slot and may
// set the release callback.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdRecords.h>

struct __tagQdCommonContext;

// Called by a context's Free_ function with the record, before it is freed.
typedef void (*QdContextReleaseCallback)(__tagQdCommonContext* context);

// The first 24 bytes of every context. Bytes 4-7 are free: the registry
// zero-fills them and never reads them; the P2P plug-in keeps the owning
// device context's id there in channel contexts.
typedef struct __tagQdCommonContext {
    uint32_t id;               // from the generator of the context's kind
    uint8_t reserved4[4];
    void* object;              // the serving plug-in's per-context object
    QdContextReleaseCallback release;
} QD_COMMON_CONTEXT;
static_assert(sizeof(__tagQdCommonContext) == 24);
static_assert(offsetof(__tagQdCommonContext, id) == 0);
static_assert(offsetof(__tagQdCommonContext, reserved4) == 4);
static_assert(offsetof(__tagQdCommonContext, object) == 8);
static_assert(offsetof(__tagQdCommonContext, release) == 16);
static_assert(std::is_standard_layout_v<__tagQdCommonContext> && std::is_trivially_copyable_v<__tagQdCommonContext>);

// Followed in the same block by deviceCount device records; devices points
// at the first of them (offset 40).
typedef struct __tagQdDeviceContext {
    __tagQdCommonContext header;
    int32_t deviceCount;       // at least 1
    uint8_t reserved28[4];
    __tagQdDeviceParam* devices;
} QD_DEVICE_CONTEXT;
static_assert(sizeof(__tagQdDeviceContext) == 40);
static_assert(offsetof(__tagQdDeviceContext, header) == 0);
static_assert(offsetof(__tagQdDeviceContext, deviceCount) == 24);
static_assert(offsetof(__tagQdDeviceContext, reserved28) == 28);
static_assert(offsetof(__tagQdDeviceContext, devices) == 32);
static_assert(std::is_standard_layout_v<__tagQdDeviceContext> && std::is_trivially_copyable_v<__tagQdDeviceContext>);

// Followed in the same block by channelCount channel records; channels is
// null when the count is 0, else it points at offset 40.
typedef struct __tagQdChannelContext {
    __tagQdCommonContext header;
    int32_t owner;             // the first argument of Alloc_CHANNEL_CONTEXT
    int32_t channelCount;
    __tagQdChannelParam* channels;
} QD_CHANNEL_CONTEXT;
static_assert(sizeof(__tagQdChannelContext) == 40);
static_assert(offsetof(__tagQdChannelContext, header) == 0);
static_assert(offsetof(__tagQdChannelContext, owner) == 24);
static_assert(offsetof(__tagQdChannelContext, channelCount) == 28);
static_assert(offsetof(__tagQdChannelContext, channels) == 32);
static_assert(std::is_standard_layout_v<__tagQdChannelContext> && std::is_trivially_copyable_v<__tagQdChannelContext>);

// kind of a codec context, set by the caller.
namespace qd::codec_kind {
constexpr int32_t RecordedFile = 1; // body: the zero-terminated file path
constexpr int32_t Stream = 2;       // body: a stream header at its start
} // namespace qd::codec_kind

// The body of a stream codec context: the stream header, then the start of
// the playback it carries (uint32_t, seconds since 1970, filled by the
// client SDK from the playback request; 0 for a live stream). The display
// reports positions from it.
namespace qd::codec_body {
constexpr size_t StreamHeader = 0;
constexpr size_t PlaybackStart = 32;
} // namespace qd::codec_body

typedef struct __tagQdCodecContext {
    __tagQdCommonContext header;
    uint32_t reserved24;       // left 0 by the registry
    int32_t kind;              // qd::codec_kind
    uint8_t body[512];
} QD_CODEC_CONTEXT;
static_assert(sizeof(__tagQdCodecContext) == 544);
static_assert(offsetof(__tagQdCodecContext, header) == 0);
static_assert(offsetof(__tagQdCodecContext, reserved24) == 24);
static_assert(offsetof(__tagQdCodecContext, kind) == 28);
static_assert(offsetof(__tagQdCodecContext, body) == 32);
static_assert(std::is_standard_layout_v<__tagQdCodecContext> && std::is_trivially_copyable_v<__tagQdCodecContext>);

typedef struct __tagQdWindowContext {
    __tagQdCommonContext header;
    void* nativeWindow;        // handed to the player unchanged
    void* userValue;
} QD_WINDOW_CONTEXT;
static_assert(sizeof(__tagQdWindowContext) == 40);
static_assert(offsetof(__tagQdWindowContext, header) == 0);
static_assert(offsetof(__tagQdWindowContext, nativeWindow) == 24);
static_assert(offsetof(__tagQdWindowContext, userValue) == 32);
static_assert(std::is_standard_layout_v<__tagQdWindowContext> && std::is_trivially_copyable_v<__tagQdWindowContext>);

// Argument of Alloc_WINDOW_CONTEXT: both values are copied into the context.
typedef struct __tagQdWindowDesc {
    void* nativeWindow;        // the play widget's native window id
    void* userValue;           // the client passes 0
} QD_WINDOW_DESC;
static_assert(sizeof(__tagQdWindowDesc) == 16);
static_assert(offsetof(__tagQdWindowDesc, nativeWindow) == 0);
static_assert(offsetof(__tagQdWindowDesc, userValue) == 8);
static_assert(std::is_standard_layout_v<__tagQdWindowDesc> && std::is_trivially_copyable_v<__tagQdWindowDesc>);

// Manager handle: a malloc'ed cell holding the registry's CPluginManager*.
// Opaque to callers, who pass the cell's address to every call.
typedef struct JW_PLUGIN_MANAGER {
    void* manager;
} JW_PLUGIN_MANAGER;
static_assert(sizeof(JW_PLUGIN_MANAGER) == 8);

extern "C" {

// New manager with an empty plug-in table.
JW_PLUGIN_MANAGER* Alloc_JW_PLUGIN_MANAGER();
// Destroys the manager; null does nothing. Plug-ins still registered are
// neither unloaded nor deleted: unregister every id first.
void Free_JW_PLUGIN_MANAGER(JW_PLUGIN_MANAGER* handle);
// Loads the library at path under id: 1 loaded; -1 for a bad handle, an id
// in use (left as it was) or a library that cannot be loaded.
int RegisterPluginLibrary(JW_PLUGIN_MANAGER* handle, unsigned int id, const char* path);
// Unloads and forgets id: 1, or -1 for a bad handle or an unknown id.
int UnRegisterPluginLibrary(JW_PLUGIN_MANAGER* handle, unsigned int id);
// Address of the entry point name of plug-in id, or null; answers (null
// too) are cached per registration.
void* FindPluginFunction(JW_PLUGIN_MANAGER* handle, unsigned int id, const char* name);

// Device context holding copies of count records; null when count < 1.
__tagQdDeviceContext* Alloc_DEVICE_CONTEXT(__tagQdDeviceParam* devices, int count);
// Calls the release callback, frees the block, returns the id; null ignored.
void Free_DEVICE_CONTEXT(__tagQdDeviceContext* context);
// Channel context holding copies of count records; null when count < 0.
__tagQdChannelContext* Alloc_CHANNEL_CONTEXT(int owner, __tagQdChannelParam* channels, int count);
void Free_CHANNEL_CONTEXT(__tagQdChannelContext* context);
// Zero-filled codec context with a new codec id.
__tagQdCodecContext* Alloc_CODEC_CONTEXT();
void Free_CODEC_CONTEXT(__tagQdCodecContext* context);
// Window context with the two values of the description.
__tagQdWindowContext* Alloc_WINDOW_CONTEXT(const __tagQdWindowDesc* description);
void Free_WINDOW_CONTEXT(__tagQdWindowContext* context);

} // extern "C"

// C++ linkage on purpose: these two are exported under their mangled names.
// A new id from the device generator shared with Alloc_DEVICE_CONTEXT.
unsigned int JwGenDeviceID();
// Gives a device id back; it is the next one issued.
void JwReleaseDeviceID(unsigned int id);

// Function-pointer types of the entries, for lookups by name; taken from
// the declarations so they cannot drift.
typedef decltype(&Alloc_JW_PLUGIN_MANAGER) PFN_Alloc_JW_PLUGIN_MANAGER;
typedef decltype(&Free_JW_PLUGIN_MANAGER) PFN_Free_JW_PLUGIN_MANAGER;
typedef decltype(&RegisterPluginLibrary) PFN_RegisterPluginLibrary;
typedef decltype(&UnRegisterPluginLibrary) PFN_UnRegisterPluginLibrary;
typedef decltype(&FindPluginFunction) PFN_FindPluginFunction;
typedef decltype(&Alloc_DEVICE_CONTEXT) PFN_Alloc_DEVICE_CONTEXT;
typedef decltype(&Free_DEVICE_CONTEXT) PFN_Free_DEVICE_CONTEXT;
typedef decltype(&Alloc_CHANNEL_CONTEXT) PFN_Alloc_CHANNEL_CONTEXT;
typedef decltype(&Free_CHANNEL_CONTEXT) PFN_Free_CHANNEL_CONTEXT;
typedef decltype(&Alloc_CODEC_CONTEXT) PFN_Alloc_CODEC_CONTEXT;
typedef decltype(&Free_CODEC_CONTEXT) PFN_Free_CODEC_CONTEXT;
typedef decltype(&Alloc_WINDOW_CONTEXT) PFN_Alloc_WINDOW_CONTEXT;
typedef decltype(&Free_WINDOW_CONTEXT) PFN_Free_WINDOW_CONTEXT;
typedef decltype(&JwGenDeviceID) PFN_JwGenDeviceID;
typedef decltype(&JwReleaseDeviceID) PFN_JwReleaseDeviceID;
