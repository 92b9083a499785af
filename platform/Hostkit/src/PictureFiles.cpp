/*
 * Keeps each e-map picture as a file in the configured picture folder, under a name derived from
 * the map GUID. Write and Read both go through FileName, so they agree on the name and neither can
 * be led out of the folder by a separator or dots in the GUID.
 */
#include "PictureFiles.h"

#include "HostkitState.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace hostkit {

namespace {

constexpr int kMaxPicture = 4 * 1024 * 1024;

} // namespace

std::string PictureFiles::FileName(const std::string& mapGuid)
{
    std::string name;
    for (char c : mapGuid) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain)
            name += c;
    }
    // For example "{AB-1}" becomes "AB-1". GUIDs that differ only in dropped characters or after
    // the 64th kept one share a file.
    return name.substr(0, 64);
}

int PictureFiles::Write(const std::string& mapGuid, const uint8_t* bytes, int size)
{
    std::string name = FileName(mapGuid);
    if (name.empty() || size < 0 || size > kMaxPicture || (size > 0 && bytes == nullptr))
        return -1;
    std::string path = HostkitState::Current().pictureFolder + "/" + name;
    // Written under a second name and then renamed, so a reader does not meet a half-written
    // picture; the inner block closes the stream before the rename.
    std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), size);
        if (!out)
            return -1;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0 ? 0 : -1;
}

bool PictureFiles::Read(const std::string& mapGuid, std::vector<uint8_t>& bytes)
{
    std::string name = FileName(mapGuid);
    if (name.empty())
        return false;
    std::ifstream in(HostkitState::Current().pictureFolder + "/" + name, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes.size() <= static_cast<size_t>(kMaxPicture);
}

} // namespace hostkit
