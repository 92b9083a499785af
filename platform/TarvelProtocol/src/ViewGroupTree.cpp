/*
 * Turns the nested group arrays into XML and back, checks their counts and frees them. Write walks
 * the tree from the top and opens one element per record. Read rebuilds the same shape by filling
 * one level's array from its sibling elements and then descending into each record, with one
 * DecodeBudget passed through all levels. Write makes no checks of its own, so the data has to
 * pass Valid first. Release uses delete[], so it fits trees built by Read, not trees whose arrays
 * belong to a caller's containers.
 */
#include "ViewGroupTree.h"

#include "ElementList.h"
#include "RecordCodec.h"
#include "RecordTables.h"

#include <tinyxml.h>

namespace tarvelprotocol {

namespace {

constexpr const char* kHolder = "ViewGroupData";

// The carousel array inside each item goes first, because its pointer is lost once the item array
// is freed. A null array skips the loop, and delete[] on null does nothing.
void ReleaseItems(__tagQdViewItemRecord* items, int count)
{
    for (int i = 0; items != nullptr && i < count; ++i) {
        delete[] items[i].carouselItems;
        items[i].carouselItems = nullptr;
        items[i].carouselCount = 0;
    }
    delete[] items;
}

void ReleaseViews(__tagQdViewRecord* views, int count)
{
    for (int i = 0; views != nullptr && i < count; ++i) {
        ReleaseItems(views[i].items, views[i].itemCount);
        views[i].items = nullptr;
        views[i].itemCount = 0;
    }
    delete[] views;
}

void ReleaseGroups(__tagQdGroupRecord* groups, int count)
{
    for (int i = 0; groups != nullptr && i < count; ++i) {
        ReleaseViews(groups[i].views, groups[i].viewCount);
        groups[i].views = nullptr;
        groups[i].viewCount = 0;
    }
    delete[] groups;
}

// The item array hangs on the record before any carousel list is read. A failure further down
// therefore frees nothing here: ViewGroupTree::Read releases from the root and reaches the partly
// read levels through these pointers.
bool ReadItems(const TiXmlElement* view, __tagQdViewRecord& record, DecodeBudget& budget)
{
    const TiXmlElement* list = view->FirstChildElement("Items");
    if (!ElementList::Read(list, "Item", RecordTables::ViewItemRecord(), budget, &record.items, &record.itemCount))
        return false;
    const TiXmlElement* element = list == nullptr ? nullptr : list->FirstChildElement("Item");
    // Record i and the i-th Item element must stay in step, as the carousel list found under the
    // element is stored in that record.
    for (int i = 0; i < record.itemCount; ++i, element = element->NextSiblingElement("Item")) {
        // Records read from XML start all zero: no pointer comes off the wire.
        __tagQdViewItemRecord& item = record.items[i];
        if (!ElementList::Read(element->FirstChildElement("CarouselItems"), "CarouselItem",
                               RecordTables::CarouselItem(), budget, &item.carouselItems, &item.carouselCount))
            return false;
    }
    return true;
}

bool ReadViews(const TiXmlElement* group, __tagQdGroupRecord& record, DecodeBudget& budget)
{
    const TiXmlElement* list = group->FirstChildElement("Views");
    if (!ElementList::Read(list, "View", RecordTables::ViewRecord(), budget, &record.views, &record.viewCount))
        return false;
    const TiXmlElement* element = list == nullptr ? nullptr : list->FirstChildElement("View");
    for (int i = 0; i < record.viewCount; ++i, element = element->NextSiblingElement("View")) {
        if (!ReadItems(element, record.views[i], budget))
            return false;
    }
    return true;
}

} // namespace

bool ViewGroupTree::Valid(const __tagQdViewGroupData& data)
{
    if (!ElementList::Valid(data.groups, data.count))
        return false;
    // Each level's array is indexed only after its own count and pointer have passed, so the order
    // of check and descent matters.
    for (int g = 0; g < data.count; ++g) {
        const __tagQdGroupRecord& group = data.groups[g];
        if (!ElementList::Valid(group.views, group.viewCount))
            return false;
        for (int v = 0; v < group.viewCount; ++v) {
            const __tagQdViewRecord& view = group.views[v];
            if (!ElementList::Valid(view.items, view.itemCount))
                return false;
            for (int i = 0; i < view.itemCount; ++i) {
                if (!ElementList::Valid(view.items[i].carouselItems, view.items[i].carouselCount))
                    return false;
            }
        }
    }
    return true;
}

void ViewGroupTree::Write(XmlWriter& writer, const __tagQdViewGroupData& data)
{
    writer.Open(kHolder);
    for (int g = 0; g < data.count; ++g) {
        const __tagQdGroupRecord& group = data.groups[g];
        writer.Open("Group");
        RecordCodec::WriteFields(writer, RecordTables::GroupRecord(), &group);
        // The wrapper is written even when the group has no views; ReadViews looks for the same
        // name.
        writer.Open("Views");
        for (int v = 0; v < group.viewCount; ++v) {
            const __tagQdViewRecord& view = group.views[v];
            writer.Open("View");
            RecordCodec::WriteFields(writer, RecordTables::ViewRecord(), &view);
            writer.Open("Items");
            for (int i = 0; i < view.itemCount; ++i) {
                const __tagQdViewItemRecord& item = view.items[i];
                writer.Open("Item");
                RecordCodec::WriteFields(writer, RecordTables::ViewItemRecord(), &item);
                ElementList::Write(writer, "CarouselItems", "CarouselItem", RecordTables::CarouselItem(),
                                   item.carouselItems, item.carouselCount);
                writer.Close();
            }
            // Closes Items and then View; the pair after the view loop closes Views and then
            // Group. XmlWriter keeps tracking open names after an overflow, so these calls stay
            // balanced.
            writer.Close();
            writer.Close();
        }
        writer.Close();
        writer.Close();
    }
    writer.Close();
}

bool ViewGroupTree::Read(const TiXmlElement* holder, __tagQdViewGroupData* data, DecodeBudget& budget)
{
    // Emptied before anything can fail, so the caller finds no stale pointer when the holder is
    // null.
    data->groups = nullptr;
    data->count = 0;
    if (holder == nullptr)
        return false;
    // Groups sit directly under the holder, while views and items each have a wrapper element.
    bool valid = ElementList::Read(holder, "Group", RecordTables::GroupRecord(), budget, &data->groups, &data->count);
    const TiXmlElement* element = holder->FirstChildElement("Group");
    for (int g = 0; valid && g < data->count; ++g, element = element->NextSiblingElement("Group")) {
        valid = ReadViews(element, data->groups[g], budget);
    }
    if (!valid)
        Release(data);
    return valid;
}

void ViewGroupTree::Release(__tagQdViewGroupData* data)
{
    if (data == nullptr)
        return;
    ReleaseGroups(data->groups, data->count);
    data->groups = nullptr;
    data->count = 0;
}

} // namespace tarvelprotocol
