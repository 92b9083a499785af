/*
 * Splits a command line into words, picks the devices it is meant for and calls them one after the
 * other. Run holds m_runMutex for the whole command, so commands from several threads never
 * interleave. Refuse alone leaves work behind: a timer thread that reopens the devices later, kept
 * in m_timers and joined by the destructor. The devices are not owned here and must outlive the
 * runner, because the timers use them until that join.
 */
#include "CommandRunner.h"

#include "ProgramOptions.h"

#include <chrono>
#include <sstream>

namespace devicesim {

namespace {

// These upper limits all fit an int, so the casts in Apply lose nothing.
constexpr long kMaxRefuseSeconds = 3600;
constexpr long kMaxCount = 1000000;
constexpr long kMaxIntervalMs = 3600000;
// A 25 fps picture every 40 us: about as fast as a loopback link takes them anyway.
constexpr long kMaxDownloadSpeed = 1000;

// Splits at white space of any length, so a blank line gives an empty list.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

bool number(const std::string& text, long low, long high, long& value)
{
    return ProgramOptionsParser::ParseNumber(text.c_str(), low, high, value);
}

}  // namespace

CommandRunner::CommandRunner(std::vector<DeviceSim*> devices) : m_devices(std::move(devices)) {}

// Ends pending refusals early: each woken timer still calls ResumeAccepting before its thread
// finishes.
CommandRunner::~CommandRunner()
{
    {
        // Setting the flag under the mutex keeps a timer from missing the wake-up between its
        // check and its sleep. The lock must be gone before the joins, since a woken timer needs
        // the same mutex to leave its wait.
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_stopping = true;
    }
    m_timerWake.notify_all();
    for (std::thread& timer : m_timers)
        timer.join();
}

std::string CommandRunner::Run(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    std::vector<std::string> words = wordsOf(line);
    std::vector<DeviceSim*> targets = m_devices;
    if (words.size() >= 2 && words[0] == "device") {
        long k = 0;
        if (!number(words[1], 1, static_cast<long>(m_devices.size()), k))
            return "error: no device " + words[1];
        // "device 2 silent" picks m_devices[1] and leaves "silent" as the first word.
        targets = {m_devices[static_cast<size_t>(k - 1)]};
        words.erase(words.begin(), words.begin() + 2);
    }
    // Catches a blank line and also "device 1" with nothing after it. "device" alone goes on to
    // Apply and ends as an unknown command.
    if (words.empty())
        return "error: empty command";
    return Apply(targets, words);
}

// Needs at least one word. A command matches by name and argument count together, so "silent 5"
// falls through to the unknown command answer.
std::string CommandRunner::Apply(const std::vector<DeviceSim*>& targets, const std::vector<std::string>& words)
{
    const std::string& name = words[0];
    const size_t arguments = words.size() - 1;
    auto each = [&](auto action) {
        for (DeviceSim* device : targets)
            action(*device);
        return std::string("ok");
    };
    if (arguments == 0) {
        if (name == "drop-streams")
            return each([](DeviceSim& d) { d.InjectFault(Fault::DropStreams); });
        if (name == "drop-all")
            return each([](DeviceSim& d) { d.InjectFault(Fault::DropAll); });
        if (name == "silent")
            return each([](DeviceSim& d) { d.InjectFault(Fault::Silent); });
        if (name == "resume")
            return each([](DeviceSim& d) { d.InjectFault(Fault::Resume); });
        if (name == "frames-sent")
            return FramesSent(targets);
    }
    long a = 0;
    long b = 0;
    if (arguments == 1 && name == "refuse") {
        if (!number(words[1], 0, kMaxRefuseSeconds, a))
            return "error: refuse takes whole seconds, 0 to 3600";
        return Refuse(targets, a);
    }
    if (arguments == 1 && (name == "refuse-streams" || name == "refuse-logins")) {
        if (!number(words[1], 0, kMaxCount, a))
            return "error: " + name + " takes a count";
        bool streams = name == "refuse-streams";
        return each([&](DeviceSim& d) {
            if (streams)
                d.RefuseStreams(static_cast<int>(a));
            else
                d.RefuseLogins(static_cast<int>(a));
        });
    }
    if (arguments == 1 && name == "download-speed") {
        if (!number(words[1], 0, kMaxDownloadSpeed, a))
            return "error: download-speed takes a whole factor, 0 to 1000";
        return each([&](DeviceSim& d) { d.SetDownloadSpeed(static_cast<int>(a)); });
    }
    if (arguments == 2 && name == "alarm") {
        // The interval starts at 1, so a period of zero is turned down. The channel range is
        // exactly what uint8_t holds.
        if (!number(words[1], 0, 255, a) || !number(words[2], 1, kMaxIntervalMs, b))
            return "error: alarm takes a channel (0..255) and an interval in ms";
        return each([&](DeviceSim& d) { d.StartAlarmPushes(static_cast<uint8_t>(a), static_cast<int>(b)); });
    }
    if (arguments == 1 && name == "alarm-stop") {
        if (!number(words[1], 0, 255, a))
            return "error: alarm-stop takes a channel (0..255)";
        return each([&](DeviceSim& d) { d.StopAlarmPushes(static_cast<uint8_t>(a)); });
    }
    return "error: unknown command " + name;
}

std::string CommandRunner::FramesSent(const std::vector<DeviceSim*>& targets)
{
    uint64_t frames = 0;
    for (const DeviceSim* device : targets)
        frames += device->FramesSent();
    return std::to_string(frames);
}

// Closes the devices at once and answers without waiting; reopening them is left to the timer
// thread.
std::string CommandRunner::Refuse(const std::vector<DeviceSim*>& targets, long seconds)
{
    for (DeviceSim* device : targets) {
        if (!device->StopAccepting())
            return "error: could not stop accepting";
    }
    std::lock_guard<std::mutex> lock(m_timerMutex);
    // The targets and seconds are captured by value because the thread outlives this call. The new
    // thread needs m_timerMutex too, so it starts its wait only after Refuse lets go of it.
    m_timers.emplace_back([this, targets, seconds] {
        std::unique_lock<std::mutex> wait(m_timerMutex);
        // Sleeps with the mutex released, so several timers can wait side by side. The predicate
        // ignores stray wake-ups: only the timeout or m_stopping ends the wait.
        m_timerWake.wait_for(wait, std::chrono::seconds(seconds), [this] { return m_stopping; });
        // Unlocked first, so that reopening devices holds up neither other timers nor the
        // destructor.
        wait.unlock();
        for (DeviceSim* device : targets)
            device->ResumeAccepting();
    });
    return "ok";
}

}  // namespace devicesim
