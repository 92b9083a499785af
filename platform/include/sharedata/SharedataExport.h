// The shared-data library is built with hidden symbols; its classes are
// exported whole.
#pragma once

#define SHAREDATA_EXPORT __attribute__((visibility("default")))
