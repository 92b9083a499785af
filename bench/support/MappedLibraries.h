// The shared libraries a running process has mapped, read from its memory
// map: how many, and whether one whose file name holds a given text is
// among them.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <set>
#include <string>

namespace benchsupport {

inline std::set<std::string> mappedLibraries(pid_t pid)
{
    std::set<std::string> files;
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(in, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            files.insert(line.substr(path));
    }
    return files;
}

inline bool anyNamed(const std::set<std::string>& files, const std::string& text)
{
    for (const std::string& file : files) {
        if (file.find(text, file.rfind('/')) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace benchsupport
