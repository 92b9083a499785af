// The library is built with hidden symbols; only the entry points marked
// with this are exported.
#pragma once

#define BASEDEFS_EXPORT __attribute__((visibility("default")))
