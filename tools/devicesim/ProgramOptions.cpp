/*
 * Turns the command line into a ProgramOptions, reading the arguments as pairs of an option name
 * and its value. Each pair runs down one chain of tests in which a branch is taken only when the
 * name matches and the value passes its check, so an unknown name and a bad value end in the same
 * refusal. Rules that join two options are checked after the last pair. After a refusal the
 * structure keeps what was taken before it, so the caller must not go on with it.
 */
#include "ProgramOptions.h"

#include "DayCatalogue.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace devicesim {

namespace {

// The usage text spells this limit out as 1..64, so the two must change together.
constexpr int kMaxChannels = 64;
// Bounds --fisheye-device as well as --devices; Parse compares the two values with each other
// later.
constexpr int kMaxDevices = 256;

// The word must match exactly, case included; reply is left as it was when none does. A new word
// also needs a place in the usage text.
bool upgradeReply(const char* text, UpgradeReply& reply)
{
    const struct {
        const char* name;
        UpgradeReply reply;
    } replies[] = {{"accept", UpgradeReply::Accept}, {"refuse", UpgradeReply::Refuse},
                   {"close", UpgradeReply::Close},   {"silent", UpgradeReply::Silent},
                   {"short", UpgradeReply::Short}};
    for (const auto& r : replies) {
        if (std::strcmp(text, r.name) == 0) {
            reply = r.reply;
            return true;
        }
    }
    return false;
}

// Sets the law and the codec byte together, since they must describe the same sound: 0x11 goes
// with A-law and 0x10 with u-law, the same bytes that SoundClip picks for raw files. "none" clears
// both flags but leaves law and codec alone.
bool audio(const char* text, DeviceSettings& settings)
{
    if (std::strcmp(text, "none") == 0) {
        settings.sendAudio = false;
        settings.describeAudio = false;
        return true;
    }
    // The flags are set before the word is known to be good, so a false return may leave them
    // changed and the caller has to give up.
    settings.sendAudio = true;
    settings.describeAudio = true;
    if (std::strcmp(text, "alaw") == 0) {
        settings.audioLaw = AudioLaw::Alaw;
        settings.audioCodec = 0x11;
        return true;
    }
    if (std::strcmp(text, "ulaw") == 0) {
        settings.audioLaw = AudioLaw::Ulaw;
        settings.audioCodec = 0x10;
        return true;
    }
    return false;
}

// The password comes in a file, never as an argument: any user of the
// computer may read a process's arguments.
bool passwordFile(const char* path, DeviceSettings& settings)
{
    std::ifstream in(path);
    std::string line;
    // An empty file is refused because there is no line to get, while a file whose first line is
    // blank gives an empty password. Later lines are ignored.
    if (!in || !std::getline(in, line))
        return false;
    settings.password = line;
    return true;
}

bool onOff(const char* text, bool& value)
{
    // Both words are ruled out first, so value changes only on a good one.
    if (std::strcmp(text, "on") != 0 && std::strcmp(text, "off") != 0)
        return false;
    value = std::strcmp(text, "on") == 0;
    return true;
}

// One option with a value; false when the value does not fit it.
bool take(const char* name, const char* value, ProgramOptions& o)
{
    DeviceSettings& s = o.settings;
    long n = 0;
    // Leaves its result in n for the branch that called it. It stands after the name test in each
    // condition, so it runs only for the option that matched, as do the helpers that load a file
    // or store a setting. The ranges also keep the casts below from losing anything: 48000 fits 16
    // bits and 255 fits 8.
    auto number = [&](long low, long high) { return ProgramOptionsParser::ParseNumber(value, low, high, n); };
    if (std::strcmp(name, "--port") == 0 && number(0, 65535))
        o.port = static_cast<int>(n);
    else if (std::strcmp(name, "--search-port") == 0 && number(0, 65535))
        o.searchPort = static_cast<int>(n);
    else if (std::strcmp(name, "--clip") == 0)
        o.clipPath = value;
    else if (std::strcmp(name, "--clips") == 0)
        o.clipsDir = value;
    else if (std::strcmp(name, "--make-clips") == 0)
        o.makeClipsDir = value;
    else if (std::strcmp(name, "--control") == 0)
        o.controlPath = value;
    else if (std::strcmp(name, "--recordings") == 0 && DayCatalogue::ParseDate(value, o.recordingsDay))
        o.recordingsDate = value;
    else if (std::strcmp(name, "--channels") == 0 && number(1, kMaxChannels))
        s.channels = static_cast<int>(n);
    else if (std::strcmp(name, "--devices") == 0 && number(1, kMaxDevices))
        o.devices = static_cast<int>(n);
    else if (std::strcmp(name, "--fisheye-device") == 0 && number(1, kMaxDevices))
        o.fisheyeDevice = static_cast<int>(n);
    else if (std::strcmp(name, "--audio") == 0 && audio(value, s))
        return true;
    else if (std::strcmp(name, "--audio-rate") == 0 && number(8000, 48000))
        s.audioSampleRate = static_cast<uint16_t>(n);
    else if (std::strcmp(name, "--sound") == 0 && s.soundClip.Load(value))
        return true;
    else if (std::strcmp(name, "--jitter") == 0 && number(0, 1000))
        s.jitterMs = static_cast<int>(n);
    else if (std::strcmp(name, "--user") == 0)
        s.user = value;
    else if (std::strcmp(name, "--password-file") == 0 && passwordFile(value, s))
        return true;
    else if (std::strcmp(name, "--frame-size") == 0 && number(8, 4194303))
        s.syntheticFrameSize = static_cast<uint32_t>(n);
    else if (std::strcmp(name, "--live-clock") == 0 && onOff(value, s.liveClock))
        return true;
    else if (std::strcmp(name, "--fps") == 0 && number(0, 1000))
        s.liveFps = static_cast<int>(n);
    else if (std::strcmp(name, "--device-type") == 0 && number(0, 255))
        s.deviceInfo.deviceType = static_cast<uint8_t>(n);
    else if (std::strcmp(name, "--model-code") == 0 && number(0, 255))
        s.deviceInfo.modelCode = static_cast<uint8_t>(n);
    else if (std::strcmp(name, "--model-text") == 0)
        s.deviceInfo.modelText = value;
    else if (std::strcmp(name, "--chip") == 0)
        s.deviceInfo.chipName = value;
    else if (std::strcmp(name, "--sensor") == 0)
        s.deviceInfo.sensorName = value;
    else if (std::strcmp(name, "--upgrade-reply") == 0 && upgradeReply(value, s.upgradeReply))
        return true;
    else if (std::strcmp(name, "--device-addresses") == 0 && std::strcmp(value, "shared") == 0)
        o.spreadAddresses = false;
    else if (std::strcmp(name, "--device-addresses") == 0 && std::strcmp(value, "spread") == 0)
        o.spreadAddresses = true;
    else
        return false;
    // Reached by the branches that assign a value themselves; where a helper in the condition has
    // already stored it, the branch returns true at once.
    return true;
}

}  // namespace

bool ProgramOptionsParser::ParseNumber(const char* text, long low, long high, long& value)
{
    // strtol would skip leading spaces and accept a sign, so the first character must be a digit:
    // " 5", "+5" and "-1" are all refused here.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // The whole text must be used up: "80x" stops at the x and is refused, as is "65536" for a
    // port with the range 0 to 65535. Base 10 makes "010" ten, not eight. The caller's value is
    // untouched on every refusal.
    if (errno != 0 || end == text || *end != '\0' || n < low || n > high)
        return false;
    value = n;
    return true;
}

bool ProgramOptionsParser::Parse(int argc, char** argv, ProgramOptions& options)
{
    // The program sends sound unless told otherwise (the library does not).
    options.settings.sendAudio = true;
    for (int i = 1; i < argc; ++i) {
        // Every option needs a value, so a lone last argument is refused before take can read past
        // it. The next argument is the value whatever it looks like: "--clip --port" sets the clip
        // path to "--port".
        if (i + 1 >= argc || !take(argv[i], argv[i + 1], options))
            return false;
        // Steps over the value; with the loop's own step, i goes 1, 3, 5.
        ++i;
    }
    // Checked only now because --devices may follow --fisheye-device. With the default of one
    // device, "--fisheye-device 2" alone is refused, but together with --make-clips it is
    // accepted.
    if (options.fisheyeDevice > options.devices && options.makeClipsDir.empty())
        return false;
    // One clip for all channels and a directory of clips exclude each other; giving neither is
    // fine.
    return options.clipPath.empty() || options.clipsDir.empty();
}

// The pieces join into one string literal, so the pointer stays valid for the whole run and must
// not be freed. Names, limits and defaults are written out by hand here, so a change to an option
// in take needs one here too. The commands at the end are not parsed in this class.
const char* ProgramOptionsParser::Usage()
{
    return "usage: devicesim [--port P] [--search-port P] [--devices M] [--channels N]\n"
           "                 [--clip FILE | --clips DIR] [--fisheye-device D] [--recordings YYYY-MM-DD]\n"
           "                 [--audio alaw|ulaw|none] [--audio-rate HZ] [--sound FILE] [--jitter MS]\n"
           "                 [--control PATH]\n"
           "                 [--user U] [--password-file FILE] [--frame-size BYTES] [--fps N]\n"
           "                 [--live-clock on|off]\n"
           "                 [--device-type N] [--model-code N] [--model-text T] [--chip T] [--sensor T]\n"
           "                 [--upgrade-reply accept|refuse|close|silent|short] [--device-addresses shared|spread]\n"
           "       devicesim --make-clips DIR [--channels N] [--fisheye-device D]\n"
           "  --port: the first device's port (0: a free one); the others follow on consecutive ports\n"
           "  --devices: devices of their own search identity; --channels: channels of each (1..64)\n"
           "  --clips: the per-channel clips that --make-clips wrote; --clip: one clip for every channel\n"
           "  --user, --password-file: the login the devices take; the password is the file's first line\n"
           "  --fisheye-device: device D (1-based) reports type 208 and plays a fisheye picture on channel 0\n"
           "  --recordings: every channel lists that device-local day of normal and alarm files\n"
           "  --clip, --clips: H.264 or H.265 Annex B (H.265: named .h265, .hevc or .265, or starting with a VPS)\n"
           "  --audio: the sound beside the pictures (default alaw, 8000 Hz)\n"
           "  --sound: the sound read from a file instead of the tone: AAC in ADTS frames, or raw G.711 at\n"
           "    8000 Hz (A-law; u-law when named .ulaw or .mulaw)\n"
           "  --jitter: live and paced frames leave up to MS before or after their time\n"
           "  --control: a Unix stream socket taking the commands below, one a line\n"
           "  --frame-size: live frames of this size stamped with their send time instead of the clip\n"
           "  --live-clock: live streams start at a whole second of the monotonic clock and show the clip's\n"
           "    second of it (second S at S modulo the clip's length): a picture tells its frame's send time\n"
           "  --device-type ... --sensor: the device information the device reports (0x2003)\n"
           "  --upgrade-reply: how the firmware upload is answered\n"
           "  --device-addresses: spread puts device K (from 0) on 127.1.(K/250).(K%250+1), each answering\n"
           "    searches with its own address; shared (the default) puts every device on 127.0.0.1\n"
           "commands (standard input and the control socket; \"device K \" before one sends it to device K\n"
           "only; channels as the protocol numbers them, from 0), each answered \"ok\" or \"error: ...\":\n"
           "  drop-streams | drop-all | silent | resume | refuse SECONDS | refuse-streams N | refuse-logins N\n"
           "  alarm CHANNEL MS | alarm-stop CHANNEL\n"
           "  download-speed X (downloads of recorded files that start from then on go at X times their\n"
           "    recorded rate; 0, the default: as fast as the link takes them)\n"
           "  frames-sent (answered with the count of video frames sent so far, live and recorded)\n";
}

}  // namespace devicesim
