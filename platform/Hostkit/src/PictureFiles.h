// The uploaded e-map pictures, one file per map GUID in the picture folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

class PictureFiles {
public:
    // The map GUID as one file-name component: letters, digits, '-' and
    // '_' only; empty when nothing is left.
    static std::string FileName(const std::string& mapGuid);
    // 0 written; -1 for a bad name or a write that failed.
    static int Write(const std::string& mapGuid, const uint8_t* bytes, int size);
    // false when there is no picture for the map.
    static bool Read(const std::string& mapGuid, std::vector<uint8_t>& bytes);
};

} // namespace hostkit
