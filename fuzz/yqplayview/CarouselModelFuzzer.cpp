// Any sequence of additions, deletions, moves, clears, edits and lists set
// from outside (entries of any bytes: unterminated GUIDs and names, any
// order indexes, duplicates) on the carousel dialog's table model, with
// every cell and header read after each step: no crash, no undefined
// behaviour. After every addition, deletion or move that changed the list
// it is sorted by order index; no step of these adds a second entry of a
// channel; every remaining entry keeps its order index (a move only
// exchanges places).
#include "FuzzInput.h"
#include "CarouselItemModel.h"

#include <sharedata/CClient.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using fuzz_input::check;
using Input = fuzz_input::FuzzInput;

// Mostly a few plain channels, so that repeats happen; now and then raw
// bytes over the whole field.
__tagQdCarouselItem entryFrom(Input& in, int index)
{
    __tagQdCarouselItem item;
    std::memset(&item, 0, sizeof item);
    const uint8_t kind = in.take<uint8_t>();
    if (kind < 224) {
        const std::string guid = "ch-" + std::to_string(kind % 12);
        std::memcpy(item.ChannelGuid, guid.c_str(), guid.size());
    } else {
        in.bytes(item.ChannelGuid, sizeof item.ChannelGuid);
        in.bytes(item.DisplayName, sizeof item.DisplayName);
    }
    item.nIndex = index;
    item.ShowTime = in.take<int32_t>();
    item.VideoStreamType = in.take<int8_t>();
    return item;
}

std::string channelOf(const __tagQdCarouselItem& item)
{
    return std::string(item.ChannelGuid, strnlen(item.ChannelGuid, sizeof item.ChannelGuid));
}

size_t mostOfOneChannel(const std::vector<__tagQdCarouselItem>& items)
{
    std::map<std::string, size_t> counts;
    size_t most = 0;
    for (const __tagQdCarouselItem& item : items)
        most = std::max(most, ++counts[channelOf(item)]);
    return most;
}

std::multiset<int> indexes(const std::vector<__tagQdCarouselItem>& items)
{
    std::multiset<int> out;
    for (const __tagQdCarouselItem& item : items)
        out.insert(item.nIndex);
    return out;
}

void readAll(CarouselItemModel& model)
{
    for (int row = -1; row <= model.rowCount(); ++row) {
        for (int column = -1; column <= model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            for (int role : {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::EditRole})
                model.data(index, role);
            model.flags(index);
        }
        model.headerData(row, Qt::Vertical);
        model.headerData(row, Qt::Horizontal);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The Name column looks channels up in the client object.
    static CClient* client = CClient::CreateInstence();
    (void)client;

    Input in(data, size);
    CarouselItemModel model;
    for (int step = 0; step < 400 && !in.empty(); ++step) {
        const std::vector<__tagQdCarouselItem> before = model.carouselItems();
        const uint8_t op = in.take<uint8_t>() % 9;
        const int row = in.take<int8_t>();
        switch (op) {
        case 0:
        case 1: {
            __tagQdCarouselItem item = entryFrom(in, op == 0 ? model.nextIndex() : in.take<int32_t>());
            const bool known = model.isExist(item);
            model.add(item);
            if (known)
                check(model.carouselItems().size() == before.size());
            break;
        }
        case 2:
            model.del(row);
            break;
        case 3:
            model.up(row);
            break;
        case 4:
            model.down(row);
            break;
        case 5:
            if (in.take<uint8_t>() % 8 == 0)
                model.clear();
            break;
        case 6:
            model.setData(model.index(row, in.take<uint8_t>() % 4), in.take<int32_t>(),
                          in.take<uint8_t>() % 2 == 0 ? Qt::EditRole : Qt::DisplayRole);
            break;
        case 7: {
            const int count = in.take<uint8_t>() % 10;
            std::vector<__tagQdCarouselItem> given;
            for (int i = 0; i < count; ++i)
                given.push_back(entryFrom(in, in.take<int32_t>()));
            model.setCarouselItems(given.empty() ? nullptr : given.data(), in.take<int8_t>() % (count + 1));
            break;
        }
        default:
            model.updateSort();
            break;
        }
        readAll(model);

        const std::vector<__tagQdCarouselItem>& after = model.carouselItems();
        // A list given from outside stays in its order until a change.
        const bool changed = after.size() != before.size() ||
                             (!after.empty() && std::memcmp(after.data(), before.data(),
                                                            sizeof(__tagQdCarouselItem) * after.size()) != 0);
        if (op <= 4 && changed)
            check(std::is_sorted(after.begin(), after.end(), sortByIndex));
        if (op <= 4) {
            check(mostOfOneChannel(after) <= std::max<size_t>(1, mostOfOneChannel(before)));
        }
        if (op == 3 || op == 4)
            check(indexes(after) == indexes(before));
        if (op == 2 && after.size() + 1 == before.size()) {
            std::multiset<int> left = indexes(before);
            std::multiset<int> now = indexes(after);
            check(std::includes(left.begin(), left.end(), now.begin(), now.end()));
        }
    }
    return 0;
}
