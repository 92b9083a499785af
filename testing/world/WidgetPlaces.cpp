/*
 * Answers queries about on-screen widgets from a tab-separated text file. Each query parses the
 * file anew through read(), so no entries are kept between calls and a result is as old as the
 * file was at that moment. find() filters one such pass; wait() and waitGone() repeat find() with
 * a 50 ms pause until their condition holds or the time is over.
 */
#include "WidgetPlaces.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace wardex_testing {

namespace {

constexpr std::chrono::milliseconds kPoll{50};

// Empty fields are kept, so a row with a blank name still has its full count: "a\t\tb" gives "a",
// "" and "b".
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t end = line.find('\t', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

} // namespace

bool WidgetPlace::holds(int x, int y) const
{
    // The right and bottom edges lie outside: with x 10 and width 5, 10 to 14 are inside and 15 is
    // not.
    return x >= place.x && y >= place.y && x < place.x + place.width && y < place.y + place.height;
}

WidgetPlaces::WidgetPlaces(std::string path) : m_path(std::move(path)) {}

std::vector<WidgetPlace> WidgetPlaces::read() const
{
    std::ifstream in(m_path);
    std::vector<WidgetPlace> places;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields = splitTabs(line);
        // A row cut short or with a tab too many is dropped whole, as its fields could not be told
        // apart.
        if (fields.size() != 7)
            continue;
        WidgetPlace entry;
        entry.kind = fields[0];
        entry.name = fields[1];
        entry.place.x = std::atoi(fields[2].c_str());
        entry.place.y = std::atoi(fields[3].c_str());
        entry.place.width = std::atoi(fields[4].c_str());
        entry.place.height = std::atoi(fields[5].c_str());
        entry.text = fields[6];
        places.push_back(entry);
    }
    return places;
}

std::vector<WidgetPlace> WidgetPlaces::find(const std::string& kind, const std::string& name,
                                            const std::string& text) const
{
    std::vector<WidgetPlace> found;
    for (const WidgetPlace& entry : read()) {
        if (entry.kind == kind && (name.empty() || entry.name == name) &&
            entry.text.find(text) != std::string::npos)
            found.push_back(entry);
    }
    return found;
}

bool WidgetPlaces::wait(const std::string& kind, const std::string& name, const std::string& text,
                        std::chrono::milliseconds timeout, WidgetPlace& out) const
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::vector<WidgetPlace> found = find(kind, name, text);
        if (!found.empty()) {
            out = found.front();
            return true;
        }
        // Checked after the look, so a timeout of zero still looks once.
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// A file that cannot be opened yields no entries and so counts as gone at once.
bool WidgetPlaces::waitGone(const std::string& kind, const std::string& name, const std::string& text,
                            std::chrono::milliseconds timeout) const
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!find(kind, name, text).empty()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

} // namespace wardex_testing
