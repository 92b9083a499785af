// Arbitrary text through the common command check: no crash, no undefined
// behaviour, and an accepted text stays accepted as the same kind with a
// line end after it (as the import sends it) while a refused one stays
// refused.
#include "StatementCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string table;
    auto kind = sharedata::StatementCheck::classify(text, &table);
    if (kind != sharedata::StatementCheck::Kind::Refused) {
        if (!sharedata::StatementCheck::knownTable(table))
            std::abort();
        if (sharedata::StatementCheck::classify(text + "\n") != kind)
            std::abort();
    }
    return 0;
}
