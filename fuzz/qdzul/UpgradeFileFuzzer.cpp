// The firmware file checks on crafted files: the first bytes pick the
// device information (type, model code, model text, chip and sensor names),
// the rest is the file.
#include <CClient.h>

#include <Logsmith/Logsmith.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Jw_Set_Log_File("/dev/null", 1 << 30, 1, "");
    g_path = "/tmp/qdzul-upgrade-fuzz-" + std::to_string(getpid()) + ".bin";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // type, model, then 80 bytes of model text (64), chip (8), sensor (8).
    if (size < 82)
        return 0;
    QD_DEV_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.deviceType = data[0] % 3;
    // Bias the model codes towards the checked ones.
    static const uint8_t kModels[] = {5, 11, 12, 13, 60, 62, 65, 90, 100, 101, 102, 104, 200, 201, 7};
    info.modelCode = kModels[data[1] % sizeof(kModels)];
    std::memcpy(info.modelText, data + 2, 64);
    std::memcpy(info.chipName, data + 66, 8);
    std::memcpy(info.sensorName, data + 74, 8);
    FILE* file = std::fopen(g_path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data + 82, 1, size - 82, file);
    std::fclose(file);
    netaccess_zul::CClient::CompareUpgradeFile(info, g_path.c_str());
    // The path itself as the name check reads it.
    std::string path(reinterpret_cast<const char*>(data + 82), size - 82 < 200 ? size - 82 : 200);
    path = path.c_str();
    info.deviceType = 0;
    info.modelCode = 60;
    netaccess_zul::CClient::CompareUpgradeFile(info, path.c_str());
    return 0;
}
