// Codec and window contexts from the plug-in registry, freed at scope end.
#pragma once

#include <qd/QdContext.h>

#include <cstring>
#include <memory>

namespace display_test {

// These deleters let unique_ptr hand each context back to the registry's own free function, also
// when a test returns early on a failed assertion. Callers pass get() to the plug-in and keep
// ownership.
struct CodecContextFree {
    void operator()(__tagQdCodecContext* context) const { Free_CODEC_CONTEXT(context); }
};
struct WindowContextFree {
    void operator()(__tagQdWindowContext* context) const { Free_WINDOW_CONTEXT(context); }
};
using CodecContext = std::unique_ptr<__tagQdCodecContext, CodecContextFree>;
using WindowContext = std::unique_ptr<__tagQdWindowContext, WindowContextFree>;

inline CodecContext streamContext(const __tagQdStreamHeader& header)
{
    CodecContext codec(Alloc_CODEC_CONTEXT());
    codec->kind = qd::codec_kind::Stream;
    // The header is copied to the start of the body, so the caller's may go away afterwards.
    std::memcpy(codec->body, &header, sizeof(header));
    return codec;
}

inline CodecContext fileContext(const char* path)
{
    CodecContext codec(Alloc_CODEC_CONTEXT());
    codec->kind = qd::codec_kind::RecordedFile;
    // A path shorter than the body is padded with zeros up to the copied length.
    std::strncpy(reinterpret_cast<char*>(codec->body), path, sizeof(codec->body) - 1);
    return codec;
}

inline WindowContext windowContext(unsigned long nativeWindow)
{
    // The X window id travels as a pointer value, not as an address to read.
    __tagQdWindowDesc description{reinterpret_cast<void*>(nativeWindow), nullptr};
    return WindowContext(Alloc_WINDOW_CONTEXT(&description));
}

} // namespace display_test
