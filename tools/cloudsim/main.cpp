// The simulated cloud as a program: the public services (region service,
// gateway, STUN server) and/or one cloud device, on one loop. Faults are
// given as lines on standard input (see usage()).
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CloudDevice.h"
#include "DayPattern.h"
#include "CloudSettings.h"
#include "SimCloud.h"
#include "SimLoop.h"

namespace {

void usage()
{
    fputs("usage: cloudsim [--address A] [--public A] [--region-port P] [--gateway-port P] [--stun-port P]\n"
          "                [--no-cloud] [--device ID [--gate N] [--device-address A] [--gateway H:P]\n"
          "                [--stun H:P] [--clip FILE] [--paced] [--repeat N] [--lan-search] [--search-port P]\n"
          "                [--no-punch] [--recording CH:START:SECONDS]... [--recordings YYYY-MM-DD [--channels N]]]\n"
          "--recording: a recorded file of channel CH from START (seconds since 1970) lasting SECONDS;\n"
          "  record searches list the files, a record play sends the frames of those in its period\n"
          "--recordings: channels 1 to N (1) list that UTC day of normal and alarm files\n"
          "The device login the device expects comes from the cloud settings file (cloud.ini).\n"
          "Commands on standard input: gateway drop | gateway restart MS | relay drop | heartbeat silent|answer |\n"
          "  login refuse CODE | login silent|answer|hangup | basicinfo silent N | region down|up|garbage|badflag |\n"
          "  stun silent|answer|wrongid | device silent CMD | device answer CMD | punch off|on |\n"
          "  media silent|on | answers short|whole | fileend CHANNEL | recording CH START SECONDS | quit\n",
          stderr);
}

// Splits at the last colon, so "host:9988" gives "host" and 9988. Text without a colon, or with a
// port that reads as 0 (as words do), is refused; in the second case host and port have already
// been overwritten.
bool splitHostPort(const std::string& text, std::string& host, uint16_t& port)
{
    size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(atoi(text.c_str() + colon + 1));
    return port != 0;
}

// The fallback stands in for a missing word only; a word that is no number reads as 0.
int numberOr(const std::string& text, int fallback) { return text.empty() ? fallback : atoi(text.c_str()); }

// A whole decimal number within [low, high], nothing else.
bool wholeNumber(const std::string& text, unsigned long long high, unsigned long long& value)
{
    // The digit test comes first because strtoull alone would take leading blanks and signs.
    // Twenty digits are enough for the largest 64-bit value; one that still overflows is caught by
    // errno, which has to be cleared beforehand since success leaves it alone. The lower end is 0,
    // so callers that need at least 1 test for that themselves.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= high;
}

// One recorded file as asked for by --recording, by a day of --recordings or by a command line;
// both times are in seconds until addRecording turns them into milliseconds.
struct RecordingOption {
    uint32_t channel = 0;
    uint64_t start = 0;  // seconds
    uint64_t seconds = 0;
};

// CH START SECONDS, as three words.
bool parseRecording(const std::string& channel, const std::string& start, const std::string& seconds,
                    RecordingOption& out)
{
    // The channel fits 16 bits, the start 32 bits, and the length is 1 second to 7 days (604800).
    // These limits keep the later sum and the multiplication by 1000 far inside 64 bits. On
    // failure the caller's record is left as it was.
    unsigned long long c, s, n;
    if (!wholeNumber(channel, 0xFFFF, c) || !wholeNumber(start, 0xFFFFFFFFull, s) ||
        !wholeNumber(seconds, 7 * 86400, n) || n == 0)
        return false;
    out = {static_cast<uint32_t>(c), s, n};
    return true;
}

bool parseRecordingOption(const std::string& text, RecordingOption& out)
{
    // With no first colon, second becomes npos as well, so one test covers both. "2:86400:60"
    // gives channel 2, start 86400 and 60 seconds; a further colon would land in the last part,
    // which wholeNumber refuses.
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    return parseRecording(text.substr(0, first), text.substr(first + 1, second - first - 1),
                          text.substr(second + 1), out);
}

// The device takes a start and an end in milliseconds, not a length: start 86400 with 60 seconds
// becomes 86400000 to 86460000.
void addRecording(cloudsim::CloudDevice* device, const RecordingOption& file)
{
    device->AddRecordFile(file.channel, file.start * 1000, (file.start + file.seconds) * 1000);
}

// The branches are tried in order, so "login refuse" has to stand before the general "login". For
// login, region and stun any other word than the named faults selects the normal answer, which is
// how "answer" and "up" work. A first word that matches no branch does nothing, since the same
// line may be meant for the device.
void cloudCommand(const std::string& what, const std::string& arg, const std::string& value, cloudsim::SimCloud* cloud)
{
    if (what == "gateway" && arg == "drop") {
        cloud->gateway.DropAll();
    } else if (what == "relay" && arg == "drop") {
        cloud->relay.DropAll();
    } else if (what == "gateway" && arg == "restart") {
        cloud->gateway.Restart(numberOr(value, 1000));
    } else if (what == "heartbeat") {
        cloud->gateway.SetHeartbeatSilent(arg == "silent");
    } else if (what == "login" && arg == "refuse") {
        // A missing code becomes 11; a given one is queued as a list of one result.
        cloud->gateway.QueueLoginResults({static_cast<uint32_t>(numberOr(value, 11))});
    } else if (what == "login") {
        cloud->gateway.SetLoginMode(arg == "silent"   ? cloudsim::GatewayService::LOGIN_SILENT
                                    : arg == "hangup" ? cloudsim::GatewayService::LOGIN_HANG_UP
                                                      : cloudsim::GatewayService::LOGIN_ANSWER);
    } else if (what == "basicinfo") {
        cloud->gateway.SilenceBasicInfo(numberOr(value, 1));
    } else if (what == "region") {
        // Leaving DOWN by any other mode also makes the service listen again, on the address and
        // port it had before.
        cloud->region.SetMode(arg == "down"      ? cloudsim::RegionService::DOWN
                              : arg == "garbage" ? cloudsim::RegionService::GARBAGE_JSON
                              : arg == "badflag" ? cloudsim::RegionService::BAD_FLAG
                                                 : cloudsim::RegionService::ANSWER);
    } else if (what == "stun") {
        cloud->stun.SetMode(arg == "silent"    ? cloudsim::StunService::SILENT
                            : arg == "wrongid" ? cloudsim::StunService::WRONG_ID
                                               : cloudsim::StunService::ANSWER);
    }
}

void deviceCommand(const std::string& what, const std::string& arg, const std::string& value,
                   cloudsim::CloudDevice* device)
{
    // Base 0 lets the command number be written in decimal or in hex, so 0x20 and 32 mean the
    // same; a leading 0 makes it octal. The word after "device" chooses silence only when it is
    // "silent", and anything else takes it back.
    if (what == "device")
        device->SetSilent(static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0)), arg == "silent");
    else if (what == "punch")
        device->SetPunching(arg != "off");
    else if (what == "answers")
        device->SetTruncatedAnswers(arg == "short");
    else if (what == "media")
        device->SetMediaSilent(arg == "silent");
    else if (what == "fileend")
        device->SendFileEnd(static_cast<uint32_t>(atoi(arg.c_str())));
}

// Splits the line anew because command() keeps only three words and a recording needs four. A
// missing word stays empty, which wholeNumber refuses, so a short line is reported and adds
// nothing.
void recordingCommand(const std::string& line, cloudsim::CloudDevice* device)
{
    std::istringstream words(line);
    std::string what, channel, start, seconds;
    words >> what >> channel >> start >> seconds;
    RecordingOption file;
    if (parseRecording(channel, start, seconds, file))
        addRecording(device, file);
    else
        fprintf(stderr, "cloudsim: not a recording: %s\n", line.c_str());
}

// Offers the line to the cloud and then to the device, whichever of them exist. Their first words
// do not overlap, so each side ignores what belongs to the other; a new command needs a first word
// that keeps it so, unless both are meant to act on it.
void command(const std::string& line, cloudsim::SimCloud* cloud, cloudsim::CloudDevice* device)
{
    std::istringstream words(line);
    std::string what, arg, value;
    words >> what >> arg >> value;
    if (cloud != nullptr)
        cloudCommand(what, arg, value, cloud);
    if (device != nullptr && what == "recording")
        recordingCommand(line, device);
    else if (device != nullptr)
        deviceCommand(what, arg, value, device);
}

}  // namespace

// Reads the options, starts the cloud and then the device, and afterwards takes commands on this
// thread while the services work on the loop's. It returns 2 for bad options, 1 when something
// cannot start and 0 after "quit".
int main(int argc, char** argv)
{
    // Without this, writing to a connection that the other end has closed could end the whole
    // program; now the write just fails with an error.
    signal(SIGPIPE, SIG_IGN);
    std::string address = "127.0.0.1";
    std::string publicAddress;
    uint16_t regionPort = 9988, gatewayPort = 0, stunPort = 0;
    bool withCloud = true;
    cloudsim::DeviceConfig config;
    bool withDevice = false;
    bool punching = true;
    std::vector<RecordingOption> recordings;
    std::string recordingsDay;
    int dayChannels = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it, so it may be called only once for each
        // value. At the end of the line it gives an empty text, which reads as 0 for a number and
        // is refused by the host:port and recording options.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--address")
            address = next();
        else if (a == "--public")
            publicAddress = next();
        else if (a == "--region-port")
            regionPort = static_cast<uint16_t>(atoi(next().c_str()));
        else if (a == "--gateway-port")
            gatewayPort = static_cast<uint16_t>(atoi(next().c_str()));
        else if (a == "--stun-port")
            stunPort = static_cast<uint16_t>(atoi(next().c_str()));
        else if (a == "--no-cloud")
            withCloud = false;
        else if (a == "--device") {
            config.id = next();
            withDevice = true;
        } else if (a == "--gate")
            config.gate_type = atoi(next().c_str());
        else if (a == "--device-address")
            config.address = next();
        else if (a == "--gateway") {
            if (!splitHostPort(next(), config.gateway_host, config.gateway_port)) {
                usage();
                return 2;
            }
        } else if (a == "--stun") {
            if (!splitHostPort(next(), config.stun_host, config.stun_port)) {
                usage();
                return 2;
            }
        } else if (a == "--clip")
            config.clip = next();
        else if (a == "--paced")
            config.paced = true;
        else if (a == "--repeat")
            config.repeat = atoi(next().c_str());
        else if (a == "--lan-search")
            config.lan_search = true;
        else if (a == "--search-port")
            config.search_port = static_cast<uint16_t>(atoi(next().c_str()));
        else if (a == "--no-punch")
            punching = false;
        else if (a == "--recording") {
            RecordingOption file;
            if (!parseRecordingOption(next(), file)) {
                usage();
                return 2;
            }
            recordings.push_back(file);
        } else if (a == "--recordings")
            recordingsDay = next();
        else if (a == "--channels") {
            unsigned long long n = 0;
            // Only 1 to 64 channels are accepted; the zero needs its own test because wholeNumber
            // lets it through.
            if (!wholeNumber(next(), 64, n) || n == 0) {
                usage();
                return 2;
            }
            dayChannels = static_cast<int>(n);
        } else {
            usage();
            return 2;
        }
    }
    uint32_t dayStart = 0;
    // Worked out after all options are read, so --channels counts whether it stands before or
    // after --recordings.
    if (!recordingsDay.empty()) {
        if (!simcatalogue::DayPattern::ParseDate(recordingsDay, dayStart)) {
            usage();
            return 2;
        }
        // Every channel gets the same files. A file's start is an offset added to the start of the
        // day, so an offset of 3600 lies one hour into it; they join the list that --recording
        // fills.
        for (int channel = 1; channel <= dayChannels; ++channel) {
            for (const simcatalogue::DayFile& day : simcatalogue::DayPattern::Files())
                recordings.push_back({static_cast<uint32_t>(channel), uint64_t(dayStart) + day.start, day.seconds});
        }
    }
    // Declared before the cloud and the device, so it is destroyed after them: the services hold a
    // reference to it and their destructors still run work on it.
    cloudsim::SimLoop loop;
    std::unique_ptr<cloudsim::SimCloud> cloud;
    if (withCloud) {
        cloud.reset(new cloudsim::SimCloud(loop));
        if (!cloud->Start(address, regionPort, gatewayPort, stunPort, publicAddress)) {
            fprintf(stderr, "cloudsim: cannot listen on %s (region port %d)\n", address.c_str(), regionPort);
            return 1;
        }
        cloud->relay.SetAccess(CloudSettings::Current().relay_access);
        printf("cloudsim: cloud ready region %s:%d gateway %s:%d relay %s:%d stun %s:%d\n", address.c_str(),
               cloud->region.Port(), address.c_str(), cloud->gateway.Port(), address.c_str(), cloud->relay.Port(),
               address.c_str(), cloud->stun.Port());
        // Output to a pipe is buffered, so without the flush a program waiting for this line would
        // not see it yet.
        fflush(stdout);
        // A host given with --gateway wins; otherwise the device uses this cloud, with the port
        // really bound, which is known only after Start. That is why the cloud comes up before the
        // device; the STUN host below follows the same rule.
        if (config.gateway_host.empty()) {
            config.gateway_host = publicAddress.empty() ? address : publicAddress;
            config.gateway_port = cloud->gateway.Port();
        }
        if (config.stun_host.empty()) {
            config.stun_host = publicAddress.empty() ? address : publicAddress;
            config.stun_port = cloud->stun.Port();
        }
    }
    std::unique_ptr<cloudsim::CloudDevice> device;
    if (withDevice) {
        CloudSettings settings = CloudSettings::Current();
        config.user = settings.device_user;
        config.password = settings.device_password;
        device.reset(new cloudsim::CloudDevice(loop, config));
        if (!device->Start()) {
            fprintf(stderr, "cloudsim: device %s cannot start (clip %s, address %s)\n", config.id.c_str(),
                    config.clip.c_str(), config.address.c_str());
            return 1;
        }
        device->SetPunching(punching);
        for (const RecordingOption& file : recordings)
            addRecording(device.get(), file);
        // Waits until the device is both logged in and mapped, at most 200 times 50 ms, about 10
        // seconds. Running out of time is no failure: the line below then reports the state
        // reached, and commands are still taken. Its "ready" speaks of the login only, not of the
        // mapping.
        for (int i = 0; i < 200 && !(device->LoggedIn() && device->Mapped()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        printf("cloudsim: device %s %s login id %u media port %d\n", config.id.c_str(),
               device->LoggedIn() ? "ready" : "not logged in", device->LoginId(), device->MediaPort());
        fflush(stdout);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        // Leaving here keeps std::cin in a good state, which is what tells "quit" from the end of
        // the input below.
        if (line == "quit")
            break;
        command(line, cloud.get(), device.get());
    }
    // Without further commands it runs until a signal ends it.
    if (!std::cin) {
        // pause() returns after a handled signal, hence the loop. The stops below are reached only
        // by "quit"; a signal that ends the program skips them.
        for (;;)
            pause();
    }
    // The device stops first, while the services it is connected to are still running.
    if (device)
        device->Stop();
    if (cloud)
        cloud->Stop();
    return 0;
}
