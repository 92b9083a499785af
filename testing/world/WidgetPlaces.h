// What the widget place recorder preloaded into the client wrote last: the
// shown windows, named widgets, tabs and item rows with their places on the
// screen, for tests that click them and read their texts.
#pragma once

#include "WindowLookup.h"

#include <chrono>
#include <string>
#include <vector>

namespace wardex_testing {

struct WidgetPlace {
    // "window", "active" (the active window), "widget", "tab", "row" or
    // "item" (an entry of a shown menu).
    std::string kind;
    // The object name, the tab's index, or the item view's name.
    std::string name;
    WindowGeometry place;
    std::string text;

    int centreX() const { return place.x + place.width / 2; }
    int centreY() const { return place.y + place.height / 2; }
    // True when point (x, y) of the screen lies inside.
    bool holds(int x, int y) const;
};

class WidgetPlaces {
public:
    // The file the client writes (ClientProcess::watchWidgetPlaces).
    explicit WidgetPlaces(std::string path);

    // Everything of the last pass; empty before the first.
    std::vector<WidgetPlace> read() const;
    // The entries of that kind and name (any name when empty) whose text
    // holds text, from the last pass.
    std::vector<WidgetPlace> find(const std::string& kind, const std::string& name,
                                  const std::string& text = std::string()) const;
    // The first such entry, waiting up to timeout for it; false when none
    // came.
    bool wait(const std::string& kind, const std::string& name, const std::string& text,
              std::chrono::milliseconds timeout, WidgetPlace& out) const;
    // Waits until no such entry is left; false at timeout.
    bool waitGone(const std::string& kind, const std::string& name, const std::string& text,
                  std::chrono::milliseconds timeout) const;

private:
    std::string m_path;
};

} // namespace wardex_testing
