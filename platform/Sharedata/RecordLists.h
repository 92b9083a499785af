// The {count, array} lists handed to callers and given back through the
// matching release call: made with new, freed with delete.
#pragma once

#include <vector>

namespace sharedata {

template <typename List, typename Record>
List* makeList(const std::vector<Record>& records)
{
    auto* list = new List{};
    list->count = static_cast<int>(records.size());
    list->items = records.empty() ? nullptr : new Record[records.size()];
    for (size_t i = 0; i < records.size(); ++i)
        list->items[i] = records[i];
    return list;
}

template <typename List>
void freeList(List* list)
{
    if (list == nullptr)
        return;
    delete[] list->items;
    delete list;
}

} // namespace sharedata
