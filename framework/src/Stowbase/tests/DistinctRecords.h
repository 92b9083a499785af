// Records whose every field holds a value of its own, for round trips: the
// texts hold what the literal writer must escape or pass whole (quotes,
// backslashes, a UNC path, commas, a newline, non-ASCII and 4-byte UTF-8).
// A test gives fields(Record&) as a std::tie of the fields that are stored.
#pragma once

#include <string>
#include <tuple>

inline void assign(std::string& field, int n)
{
    static const char* const kinds[] = {"it's",  "back\\slash", "\\\\srv\\share", "\xE6\x91\x84\xE5\x83\x8F-\xC3\xBC",
                                        "q\"uote", "new\nline",  "ctl\x1a",          "a,b,(c)",
                                        "cam \xF0\x9F\x93\xB7"};
    const int count = static_cast<int>(sizeof(kinds) / sizeof(kinds[0]));
    field = std::string(kinds[n % count]) + "#" + std::to_string(n);
}
inline void assign(int& field, int n) { field = n * 3 - 50; }
inline void assign(unsigned int& field, int n) { field = 4000000000u + static_cast<unsigned int>(n); }

template <class Tuple>
void fillDistinct(Tuple fields, int seed)
{
    std::apply([&](auto&... f) { (assign(f, seed++), ...); }, fields);
}

template <class Record>
Record distinct(int seed)
{
    Record r;
    fillDistinct(fields(r), seed);
    return r;
}

template <class Record>
bool same(Record a, Record b)
{
    return fields(a) == fields(b);
}
