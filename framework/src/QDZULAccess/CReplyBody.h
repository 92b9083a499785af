// The body of a data reply as the command channel hands it to a reader, and
// the one rule by which every configuration read takes records out of it:
// - a single-record read needs the body to hold every byte it reads;
// - a list read copies n = min(max, count, bytes held / element size)
//   records, and refuses a reply whose elements are shorter than the bytes
//   read from each.
// A refused reply gives -1 with a log line and leaves the caller's records
// and count untouched.
#pragma once

#include <Logsmith/Logsmith.h>

#include <algorithm>

namespace netaccess_zul {

class CReplyBody {
public:
    CReplyBody(const char* data, int elementSize, int count, int length)
        : m_data(data), m_elementSize(elementSize), m_count(count), m_length(length)
    {
    }

    const char* Data() const { return m_data; }
    int ElementSize() const { return m_elementSize; }
    int Count() const { return m_count; }
    int Length() const { return m_length; }

    // The body holds `need` bytes from its start; logs under `function`
    // when it does not.
    bool Holds(const char* function, int need) const;

    // The reply's element count, bounded by the whole elements the body holds.
    int ElementsHeld() const;
    // Start of element i (i below ElementsHeld()).
    const char* Element(int i) const { return m_data + static_cast<long>(i) * m_elementSize; }

    // Single-record read: `need` bytes are read from the body's start by
    // fill(const char* body, Record& record). 0, or -1 for a shorter body
    // (record untouched).
    template <typename Record, typename Fill>
    int ReadOne(const char* function, int need, Record& record, Fill fill) const
    {
        if (!Holds(function, need))
            return -1;
        fill(m_data, record);
        return 0;
    }

    // List read: `need` bytes are read from each element by
    // fill(const char* element, Record& record). A null array or a max of 0
    // or below sets *count to the elements held and copies nothing.
    // 0, or -1 for elements shorter than `need` (array and count untouched).
    template <typename Record, typename Fill>
    int ReadList(const char* function, int need, Record* array, int max, int* count, Fill fill) const
    {
        if (count == nullptr)
            return -1;
        int held = ElementsHeld();
        if (held > 0 && m_elementSize < need) {
            Jw_Write_Log(600, function, "reply elements of %d bytes are shorter than the %d read from each\n",
                         m_elementSize, need);
            return -1;
        }
        if (array == nullptr || max <= 0) {
            *count = held;
            return 0;
        }
        int n = std::min(max, held);
        for (int i = 0; i < n; ++i)
            fill(Element(i), array[i]);
        *count = n;
        return 0;
    }

private:
    const char* m_data;
    int m_elementSize;
    int m_count;
    int m_length;
};

}  // namespace netaccess_zul
