// Arrays of records carried as a list of equal child elements.
#pragma once

#include "DecodeBudget.h"
#include "RecordCodec.h"

#include <tinyxml.h>

#include <cstddef>

namespace tarvelprotocol {

class ElementList {
public:
    // Number of children of parent named name.
    static size_t Count(const TiXmlElement* parent, const char* name)
    {
        size_t count = 0;
        if (parent == nullptr)
            return 0;
        for (const TiXmlElement* e = parent->FirstChildElement(name); e != nullptr; e = e->NextSiblingElement(name))
            ++count;
        return count;
    }

    // True for an array a writer may read: no negative count, and records
    // wherever the count is above 0.
    template <typename T>
    static bool Valid(const T* records, int count)
    {
        return count >= 0 && (count == 0 || records != nullptr);
    }

    // Writes count records, each as <name> inside <listName> (no listName:
    // directly into the open element).
    template <typename T>
    static void Write(XmlWriter& writer, const char* listName, const char* name, const RecordLayout& layout,
                      const T* records, int count)
    {
        if (listName != nullptr)
            writer.Open(listName);
        for (int i = 0; i < count; ++i)
            RecordCodec::Write(writer, name, layout, &records[i]);
        if (listName != nullptr)
            writer.Close();
    }

    // Reads the <name> children of parent into a new array (null when there
    // are none); false when the budget is spent or a record is not valid.
    template <typename T>
    static bool Read(const TiXmlElement* parent, const char* name, const RecordLayout& layout, DecodeBudget& budget,
                     T** records, int* count)
    {
        *records = nullptr;
        *count = 0;
        size_t found = Count(parent, name);
        if (found == 0)
            return true;
        if (!budget.Take(found, sizeof(T)))
            return false;
        T* array = new T[found]();
        bool valid = true;
        size_t i = 0;
        for (const TiXmlElement* e = parent->FirstChildElement(name); e != nullptr; e = e->NextSiblingElement(name))
            valid = RecordCodec::Read(e, layout, &array[i++]) && valid;
        *records = array;
        *count = static_cast<int>(found);
        return valid;
    }
};

} // namespace tarvelprotocol
