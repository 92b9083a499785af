// A test access plug-in with every entry point of the shared interface. It
// is built once per route (the server build logs in with 7, the device
// build plays and downloads only from its last record search, as the
// maker's plug-in does) so that each route loads an instance of its own.
#include "TestPluginControl.h"

#include "ClipFrames.h"

#include <qd/QdAccessPlugin.h>
#include <qd/QdEvents.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

// Implements the access plug-in's entries for tests: most record their call and then answer with
// results and content the test set on one shared Plugin object. Opening a live stream, playback or
// download starts a feeder thread that passes the frames of a clip to the SDK's data callback
// until the stream is stopped. Events and request answers come within the call, from a delayed
// thread, or not at all, as the test chose. State is guarded by mutexes, and none is held while a
// callback runs, since a callback may call entries again. Compile-time definitions select what
// differs between the routes.
#define TEST_PLUGIN_EXPORT __attribute__((visibility("default")))

using namespace sdk_test;

namespace {

// The value is part of the key in m_feeders, so one device context can run one stream of each kind
// at a time.
enum class Kind { Live = 0, Playback = 1, Download = 2 };

// The steady clock in milliseconds, cut to 32 bits. It starts again at 0 after 4294967296 ms,
// about 49.7 days, so the values are good for differences and are not a time of day.
uint32_t millisecondClock()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Copied out of m_targets under the lock, so that the callback can run after the lock is released.
struct EventTarget {
    QdEventCallback callback = nullptr;
    void* user = nullptr;
};

// Shared by the feeder thread and the entries that steer it; the flags are atomic because the
// thread reads them without m_mutex. The thread must be joined or detached before the Feeder is
// destroyed, since destroying a joinable std::thread ends the program.
struct Feeder {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> restart{false};
    // Frames allowed beyond the frame limit, and frames sent since the start.
    std::atomic<int> extra{0};
    // Counts from the start of the stream or from its last seek, which sets it back to 0.
    std::atomic<long> sent{0};
};

// Holds what the test configured, the recorded calls and the running threads. There are three
// mutexes: m_mutex for the general state, m_laterMutex for the delayed threads and m_keptMutex for
// the kept record lists. No two of them are held at once, so there is no locking order to observe.
class Plugin : public TestPluginControl {
public:
    static Plugin& get()
    {
        static Plugin plugin;
        return plugin;
    }

    // Frees the record lists only. The threads must have ended before, through QdNetAccessCleanup
    // or reset.
    ~Plugin() { freeKept(); }

    // ---- control ---------------------------------------------------------

    void reset() override
    {
        // The threads are stopped before m_mutex is taken, because they lock it themselves and
        // joining them with it held would deadlock. Delayed answers have then also finished, so
        // none can add a record list after freeKept.
        stopAll();
        freeKept();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_results.clear();
        m_pace = 1.0;
        // -1 means no limit. A limit of 0 would hold back even the first frame until feedOneMore
        // allows one.
        m_frameLimit = -1;
        m_downloadFrameLimit = -1;
        m_startWhen = When::Later;
        m_records.clear();
        m_recordsWhen = When::Inside;
        m_found.clear();
        m_foundWhen = When::Inside;
        m_content = ServerContent();
        m_contentWhen = When::Later;
        m_picture.clear();
        m_pictureSize = 0;
        m_lastSearch.clear();
        // The clip, its size and its frame rate are not touched by the reset; they stay until
        // setClip is called again.
        m_framesSent = 0;
    }

    std::vector<PluginCall> calls() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    void clearCalls() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    // The key need not be a plain entry name. The entries also look up keys such as
    // "QdConnectDevice.hold", "QdLoginDevice.user:" followed by a name,
    // "QdSearchRecord.feedsPlayback" and "QdGetNetParam.port2". A result stays set until the next
    // reset.
    void setResult(const std::string& entry, int result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results[entry] = result;
    }

    void setClip(const std::string& path, int width, int height, int frameRate) override
    {
        // Reading and splitting the file is done before the lock is taken, so running entries do
        // not wait for it.
        auto frames = display_test::accessUnits(display_test::readFile(path), false);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The frames are replaced as a whole and never changed in place. A feeder that already
        // runs holds its own reference and goes on with the old clip.
        m_frames = std::make_shared<const std::vector<std::vector<uint8_t>>>(std::move(frames));
        m_width = width;
        m_height = height;
        m_frameRate = frameRate;
    }

    // 1.0 sends at the frame rate, 2.0 twice as fast, and 0 or less without waiting. The value is
    // read when a stream starts, so a running stream keeps its pace. Downloads ignore it.
    void setPace(double speed) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pace = speed;
    }

    // Applies to live streams and playbacks started afterwards; a running stream keeps the limit
    // it began with.
    void setFrameLimit(int frames) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frameLimit = frames;
    }

    // Downloads have a limit of their own, so a test can hold back a download while playbacks run
    // freely, or the other way round.
    void setDownloadFrameLimit(int frames) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_downloadFrameLimit = frames;
    }

    // With Later the feeder sends the event just before its first frame, with Inside
    // QdOpenRealplay sends it before it returns, and with Never there is none.
    void setStartEvent(When when) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_startWhen = when;
    }

    void setRecords(const std::vector<__tagQdRecordElementParam>& records, When when) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records = records;
        m_recordsWhen = when;
    }

    void setFoundDevices(const std::vector<__tagQdDeviceNetParam>& devices, When when) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_found = devices;
        m_foundWhen = when;
    }

    void setServerContent(const ServerContent& content, When when) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_content = content;
        m_contentWhen = when;
    }

    // The reported size is separate from the bytes, so a test can have the plug-in report a size
    // that differs from what it copied.
    void setPicture(const std::vector<uint8_t>& bytes, int reportedSize) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_picture = bytes;
        m_pictureSize = reportedSize;
    }

    // The receivers are taken at the moment of the call; one registered afterwards does not get
    // this event. The callbacks run on a delayed thread, so this returns before they are called.
    void fireEvent(int type, const std::vector<uint8_t>& payload) override
    {
        std::vector<EventTarget> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_targets)
                targets.push_back(entry.second);
        }
        later([targets, type, payload] {
            // A copy that can be written to, because the event carries a non-const pointer. The
            // receivers are called in turn with the same bytes, and an empty payload is passed as
            // a null pointer.
            std::vector<uint8_t> data = payload;
            __tagQdEventInfo event{};
            event.type = type;
            event.data = data.empty() ? nullptr : data.data();
            for (const EventTarget& target : targets)
                target.callback(&event, 1, 0, target.user);
        });
    }

    // Adds up the frames of all streams since the last reset. A seek does not set it back.
    int framesSent() override { return m_framesSent.load(); }

    // Counts the streams that were started and not yet stopped. A download that has sent its end
    // still counts until it is stopped.
    int runningStreams() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_feeders.size());
    }

    // ---- helpers for the entries -----------------------------------------

    void record(PluginCall call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    // Builds the entry without storing it, so that the caller can add fields before record. The
    // text is the first device's address, replaced by the first channel's guid when a channel with
    // records is given.
    PluginCall call(const char* entry, __tagQdDeviceContext* device, __tagQdChannelContext* channel = nullptr)
    {
        PluginCall c;
        c.entry = entry;
        if (device != nullptr) {
            c.device = device->header.id;
            c.count = device->deviceCount;
            if (device->devices != nullptr)
                c.text = qd::readText(device->devices[0].address);
        }
        if (channel != nullptr) {
            c.channel = channel->header.id;
            if (channel->channels != nullptr)
                c.text = qd::readText(channel->channels[0].guid);
        }
        return c;
    }

    // Returns the fallback when the test set nothing for the key. It looks the key up anew each
    // time, which lets the waiting loops in the entries notice a change made by the test.
    int result(const std::string& entry, int fallback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_results.find(entry);
        return it == m_results.end() ? fallback : it->second;
    }

    // Runs fn on a thread of the plug-in; joined at cleanup and reset, or by
    // a later call once it has run. Every fired event starts one: a test that
    // fires thousands must not keep thousands of ended threads, each holding
    // its stack and its place in the race detector's thread table.
    void later(std::function<void()> fn)
    {
        // Shared by the thread and the list, so that the list can ask whether the thread has run
        // without joining it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(m_laterMutex);
            // Sorts the threads still running to the front; those behind split have ended. From
            // running, ended, running, two stay in the list and one is moved out to be joined.
            auto split = std::partition(m_later.begin(), m_later.end(),
                                        [](const Later& entry) { return !entry.done->load(); });
            for (auto it = split; it != m_later.end(); ++it)
                ended.push_back(std::move(it->thread));
            m_later.erase(split, m_later.end());
            std::thread thread([fn, done] {
                // The delay gives the calling entry time to return, so that the SDK meets an
                // answer that comes after the call.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                fn();
                // Set as the last step, so that joining a thread marked as done takes hardly any
                // time.
                done->store(true);
            });
            m_later.push_back(Later{std::move(thread), done});
        }
        // Joined after the lock is released. A thread that calls later from within its own
        // function is not among these, because its flag is still false, so it never joins itself.
        for (std::thread& thread : ended)
            thread.join();
    }

    // Takes over the whole list under the lock and joins without it, because a function still
    // running may call later and need that lock. It must not be called from one of these threads,
    // which would then wait for itself.
    void joinLater()
    {
        std::vector<Later> threads;
        {
            std::lock_guard<std::mutex> lock(m_laterMutex);
            threads.swap(m_later);
        }
        for (Later& entry : threads)
            entry.thread.join();
    }

    // Each device context has one target. A new callback replaces the old one, and a null callback
    // removes it.
    void setTarget(__tagQdDeviceContext* device, QdEventCallback callback, void* user)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (callback == nullptr)
            m_targets.erase(device);
        else
            m_targets[device] = EventTarget{callback, user};
    }

    // Calls the target on the caller's own thread, and does nothing when the device has none. The
    // message lives on this stack, so the receiver must copy what it wants to keep.
    void sendEvent(__tagQdDeviceContext* device, int type, const std::string& channelGuid)
    {
        EventTarget target;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_targets.find(device);
            if (it == m_targets.end())
                return;
            target = it->second;
        }
        __tagQdMessageParam message;
        qd::zeroFill(message);
        message.messageType = type;
        qd::writeText(message.channelGuid, channelGuid);
        __tagQdEventInfo event{};
        event.type = type;
        event.data = &message;
        target.callback(&event, 1, 0, target.user);
    }

    // Copies the settings under the lock and hands them to the new thread as values, so changes by
    // the test reach the next stream and not this one.
    void startFeeder(__tagQdDeviceContext* device, Kind kind, __tagQdChannelContext* channel, QdDataCallback callback,
                     void* user, uint32_t stopTime)
    {
        auto feeder = std::make_shared<Feeder>();
        std::shared_ptr<const std::vector<std::vector<uint8_t>>> frames;
        double pace;
        int limit;
        int width, height, frameRate;
        When startWhen;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            frames = m_frames;
            // A pace of 0 makes a download send its frames without waiting between them.
            pace = kind == Kind::Download ? 0.0 : m_pace;
            limit = kind == Kind::Download ? m_downloadFrameLimit : m_frameLimit;
            width = m_width;
            height = m_height;
            frameRate = m_frameRate;
            startWhen = m_startWhen;
        }
        // Read here and not in the thread, so the text no longer depends on the caller's channel
        // records once the entry has returned.
        std::string channelGuid = channel->channels != nullptr ? qd::readText(channel->channels[0].guid) : "";
        // The thread gets a plain pointer and no share in the ownership. The reference in
        // m_feeders, and then the one held by the function that stops the stream, keeps the Feeder
        // until the thread is joined.
        feeder->thread = std::thread([=, raw = feeder.get()] {
            feed(*raw, device, kind, channel, callback, user, frames, pace, limit, width, height, frameRate,
                 startWhen == When::Later, channelGuid, stopTime);
        });
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second stream of the same kind on this device would replace this entry, so the first
        // must be stopped before.
        m_feeders[{device, static_cast<int>(kind)}] = feeder;
    }

    void feed(Feeder& feeder, __tagQdDeviceContext* device, Kind kind, __tagQdChannelContext* channel,
              QdDataCallback callback, void* user, std::shared_ptr<const std::vector<std::vector<uint8_t>>> frames,
              double pace, int limit, int width, int height, int frameRate, bool startAtFirstFrame,
              const std::string& channelGuid, uint32_t stopTime)
    {
        // Without a clip or a callback the thread ends at once. The stream stays in the list until
        // it is stopped, and the stop joins the ended thread as usual.
        if (!frames || frames->empty() || callback == nullptr)
            return;
        auto began = std::chrono::steady_clock::now();
        // A rate of 0 or less falls back to 25, which also keeps the division for the due time
        // valid.
        int rate = frameRate > 0 ? frameRate : 25;
        size_t index = 0;
        long sent = 0;
        bool announced = false;
        while (!feeder.stop.load()) {
            // Reads and clears the flag in one step, so that a seek requested just afterwards is
            // kept for the next turn.
            if (feeder.restart.exchange(false)) {
                // A seek: the stream starts over from the new place.
                index = 0;
                sent = 0;
                feeder.sent.store(0);
                // The pace is measured from the seek on; with the old start time and a count of 0
                // the frames would be sent in a burst.
                began = std::chrono::steady_clock::now();
            }
            // A download sends the clip once. It ends with a record that has no data and carries
            // the stop time as its time stamp, and then the thread returns. The other kinds repeat
            // the clip.
            if (kind == Kind::Download && index >= frames->size()) {
                __tagQdDataParam end;
                qd::zeroFill(end);
                end.header.timeStamp = stopTime;
                callback(channel, &end, user);
                return;
            }
            // At the limit the thread goes on looping, so that it still notices a stop, a seek or
            // an extra frame. With a limit of 3 it sends three frames and waits at sent = 3; one
            // extra frame lets the fourth through. After a seek the count begins at 0 again, so
            // the limit allows as many frames once more.
            if (limit >= 0 && sent >= limit + feeder.extra.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // The event comes before the first frame and once per stream, as a seek does not clear
            // announced. Since the limit is checked first, a stream held at a limit of 0 does not
            // send it either.
            if (startAtFirstFrame && !announced) {
                announced = true;
                sendEvent(device, qd::plugin_event::StreamStarted, channelGuid);
            }
            const std::vector<uint8_t>& bytes = (*frames)[index % frames->size()];
            __tagQdDataParam data;
            qd::zeroFill(data);
            data.venderType = QD_VENDER_QUENDRA;
            data.header.videoCodec = 96;
            data.header.width = static_cast<uint16_t>(width);
            data.header.height = static_cast<uint16_t>(height);
            data.header.frameRate = static_cast<uint16_t>(rate);
            // The time of sending, also for playbacks and downloads; it is not taken from the
            // period that was requested.
            data.header.timeStamp = millisecondClock();
            // The bytes belong to the clip, which other streams may be sending at the same time.
            // The callback must not write to them, and must copy what it needs after it returns.
            data.data = const_cast<uint8_t*>(bytes.data());
            data.length = static_cast<int32_t>(bytes.size());
            callback(channel, &data, user);
            ++sent;
            // Published after the callback has returned, so that whoever waits for this count
            // knows the frame was handled.
            feeder.sent.store(sent);
            ++m_framesSent;
            ++index;
            if (kind != Kind::Download && index >= frames->size())
                index = 0;
            if (pace > 0) {
                // The due time is counted from the start and not from the previous frame, so small
                // delays do not add up. At 25 frames a second and pace 2, the 10th frame is
                // followed by a wait until 200000 microseconds after the start.
                auto due = began + std::chrono::microseconds(static_cast<long>(sent * 1e6 / (rate * pace)));
                std::this_thread::sleep_until(due);
            }
        }
    }

    // The stream's feeder, if it runs; taken out of the list when removed.
    std::shared_ptr<Feeder> findFeeder(__tagQdDeviceContext* device, Kind kind, bool remove)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_feeders.find({device, static_cast<int>(kind)});
        if (it == m_feeders.end())
            return nullptr;
        std::shared_ptr<Feeder> feeder = it->second;
        // Looking up and removing happen under one lock, so when two calls stop the same stream
        // just one of them gets the feeder and joins it.
        if (remove)
            m_feeders.erase(it);
        return feeder;
    }

    // Does nothing when the stream is not running, so a stop entry can be called twice. The join
    // waits for a data callback in progress; m_mutex is not held then, because the feeder may need
    // it to send its start event.
    void stopFeeder(__tagQdDeviceContext* device, Kind kind)
    {
        std::shared_ptr<Feeder> feeder = findFeeder(device, kind, true);
        if (!feeder)
            return;
        feeder->stop = true;
        if (feeder->thread.joinable()) {
            // A stop called from within the data callback runs on the feeder's own thread, and a
            // thread cannot join itself.
            if (feeder->thread.get_id() == std::this_thread::get_id())
                feeder->thread.detach();
            else
                feeder->thread.join();
        }
    }

    // The stream sends one frame beyond its limit; returns once it is sent
    // (at most after 5 s).
    void feedOneMore(__tagQdDeviceContext* device, Kind kind)
    {
        std::shared_ptr<Feeder> feeder = findFeeder(device, kind, false);
        if (!feeder)
            return;
        // Read before the extra frame is allowed. In the other order the frame could be counted
        // already, and the loop would wait for one more.
        const long wanted = feeder->sent.load() + 1;
        ++feeder->extra;
        for (int waited = 0; feeder->sent.load() < wanted && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Only sets the flag; the feeder acts on it at its next turn, after the callback and the wait
    // it may be in.
    void restartFeeder(__tagQdDeviceContext* device, Kind kind)
    {
        std::shared_ptr<Feeder> feeder = findFeeder(device, kind, false);
        if (feeder)
            feeder->restart = true;
    }

    // The streams end first and the target goes last, so that a start event sent by a stream in
    // its last turn still finds its receiver.
    void stopDevice(__tagQdDeviceContext* device)
    {
        for (Kind kind : {Kind::Live, Kind::Playback, Kind::Download})
            stopFeeder(device, kind);
        setTarget(device, nullptr, nullptr);
    }

    // Empties the lists under the lock and joins without it, since the feeders and the delayed
    // answers lock m_mutex themselves. It must not be called from one of those threads, which
    // cannot join itself.
    void stopAll()
    {
        std::vector<std::shared_ptr<Feeder>> feeders;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& entry : m_feeders)
                feeders.push_back(entry.second);
            m_feeders.clear();
            m_targets.clear();
        }
        for (auto& feeder : feeders) {
            feeder->stop = true;
            if (feeder->thread.joinable())
                feeder->thread.join();
        }
        joinLater();
    }

    // The cloud plug-in keeps the record lists it hands out (its cache) and
    // frees them itself; the others hand them over.
    __tagQdRecordParam* handOut(__tagQdRecordParam* list)
    {
#ifdef TEST_PLUGIN_P2P
        // The receiver of such a list must not free it. It stays valid until reset or until the
        // plug-in object is destroyed.
        std::lock_guard<std::mutex> lock(m_keptMutex);
        m_kept.push_back(list);
#endif
        return list;
    }

    // Matches the calloc calls in answerSearch. A search without results has a null elements
    // pointer, which free accepts. Clearing the list keeps a second call from freeing the same
    // memory again.
    void freeKept()
    {
        std::lock_guard<std::mutex> lock(m_keptMutex);
        for (__tagQdRecordParam* list : m_kept) {
            std::free(list->elements);
            std::free(list);
        }
        m_kept.clear();
    }

    // Answers a record search with malloc'ed records, as the plug-ins do.
    int answerSearch(__tagQdChannelContext* channel, QdRecordCallback callback, void* user)
    {
        std::vector<__tagQdRecordElementParam> records;
        When when;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            records = m_records;
            when = m_recordsWhen;
#ifdef TEST_PLUGIN_DEVICE
            // Stored whether or not the answer is ever delivered. A search that finds nothing
            // replaces the earlier one, and playbacks and downloads are then refused.
            m_lastSearch = records;
#endif
        }
        std::string guid = channel != nullptr && channel->channels != nullptr ? qd::readText(channel->channels[0].guid)
                                                                              : "";
        // The list is allocated only when it is about to be delivered, so nothing is allocated for
        // a search that is never answered. With no records, count is 0 and elements stays null.
        auto make = [records, guid] {
            auto* result = static_cast<__tagQdRecordParam*>(std::calloc(1, sizeof(__tagQdRecordParam)));
            qd::writeText(result->ChannelGuid, guid);
            result->flag = 1;
            result->count = static_cast<int32_t>(records.size());
            if (!records.empty()) {
                result->elements = static_cast<__tagQdRecordElementParam*>(
                    std::calloc(records.size(), sizeof(__tagQdRecordElementParam)));
                std::memcpy(result->elements, records.data(), records.size() * sizeof(__tagQdRecordElementParam));
            }
            return Plugin::get().handOut(result);
        };
        if (when == When::Never || callback == nullptr)
            return 0;
        // The callback's return value becomes the result of the search entry. A later answer
        // cannot do that, so the entry returns 0 for it.
        if (when == When::Inside)
            return callback(make(), user);
        later([callback, user, make] { callback(make(), user); });
        return 0;
    }

    // Decides in the device build whether a playback or download fits the last search. With one
    // record from 100 to 200, a playback may start at 150, or at 50 because that is before the
    // first record, but not at 250. A download needs exact times: 100 to 200 is accepted and 150
    // to 200 is not. The other builds accept any times.
    bool inLastSearch(uint32_t start, uint32_t stop, bool exact)
    {
#ifdef TEST_PLUGIN_DEVICE
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& element : m_lastSearch) {
            if (exact ? element.StartTime == start && element.StopTime == stop
                      : start >= element.StartTime && start <= element.StopTime)
                return true;
        }
        return !exact && !m_lastSearch.empty() && start < m_lastSearch.front().StartTime;
#else
        (void)start;
        (void)stop;
        (void)exact;
        return true;
#endif
    }

    // Answers a configuration request through its result callback.
    int answer(__enumQdDeviceReqType type, QdResultCallback callback, void* user,
               std::function<void(ServerContent&, __tagQdCallbackData&)> fill)
    {
        // Without a callback there is nobody to answer, and the request counts as accepted.
        if (callback == nullptr)
            return 0;
        When when;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            when = m_contentWhen;
        }
        // The content is copied when the answer is given and not when the request is made, so a
        // delayed answer contains changes the test made in between. The fill functions point into
        // this copy, so the records are valid only until the callback returns.
        auto respond = [this, type, callback, user, fill] {
            ServerContent content;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                content = m_content;
            }
            __tagQdCallbackData data{};
            fill(content, data);
            __tagQdDeviceOperResult result{};
            result.result = 0;
            // The request type is handed back, so that a callback shared by several requests can
            // tell which one was answered.
            result.requestType = type;
            callback(result, &data, user);
        };
        if (when == When::Never)
            return 0;
        if (when == When::Inside)
            respond();
        else
            later(respond);
        return 0;
    }

    // Copies no more than the buffer holds, then replaces size with the size the test set. With a
    // buffer of 100, a picture of 40 bytes and a reported size of 500, 40 bytes are copied and
    // size becomes 500. A null buffer still gets the size.
    void fillPictures(uint8_t* buffer, int32_t& size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (buffer != nullptr && size > 0) {
            size_t n = std::min(static_cast<size_t>(size), m_picture.size());
            std::memcpy(buffer, m_picture.data(), n);
        }
        size = m_pictureSize;
    }

    // Sends one report per device and then an end report without records. With no devices set, the
    // end report comes alone; with Never, not even that is sent.
    void foundReports(QdResultCallback callback, void* user)
    {
        std::vector<__tagQdDeviceNetParam> found;
        When when;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            found = m_found;
            when = m_foundWhen;
        }
        auto report = [found, callback, user] {
            for (const auto& device : found) {
                // The callback takes a pointer to a record it may change, while the captured list
                // is const.
                __tagQdDeviceNetParam copy = device;
                __tagQdCallbackData data{};
                data.records = &copy;
                data.count = 1;
                callback(__tagQdDeviceOperResult{0, dev_req_search_device_found}, &data, user);
            }
            __tagQdCallbackData none{};
            callback(__tagQdDeviceOperResult{0, dev_req_search_device_end}, &none, user);
        };
        if (when == When::Inside)
            report();
        else if (when == When::Later)
            later(report);
    }

    When startWhen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_startWhen;
    }

private:
    // Guards the members below, except m_kept and m_later, which have mutexes of their own, and
    // the atomic frame counter.
    std::mutex m_mutex;
    std::vector<PluginCall> m_calls;
    std::map<std::string, int> m_results;
    std::shared_ptr<const std::vector<std::vector<uint8_t>>> m_frames;
    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 25;
    double m_pace = 1.0;
    int m_frameLimit = -1;
    int m_downloadFrameLimit = -1;
    When m_startWhen = When::Later;
    std::vector<__tagQdRecordElementParam> m_records;
    std::mutex m_keptMutex;
    // Record lists still owned by the plug-in. Only the P2P build adds to it, so in the other
    // builds freeKept finds nothing to free.
    std::vector<__tagQdRecordParam*> m_kept;
    When m_recordsWhen = When::Inside;
    std::vector<__tagQdDeviceNetParam> m_found;
    When m_foundWhen = When::Inside;
    ServerContent m_content;
    When m_contentWhen = When::Later;
    std::vector<uint8_t> m_picture;
    int m_pictureSize = 0;
    // Filled only in the device build, where inLastSearch checks against it.
    std::vector<__tagQdRecordElementParam> m_lastSearch;
    // Keyed by the address of the device context, so an entry has to go before its context is
    // freed; QdDisConnectDevice removes it through stopDevice.
    std::map<__tagQdDeviceContext*, EventTarget> m_targets;
    std::map<std::pair<__tagQdDeviceContext*, int>, std::shared_ptr<Feeder>> m_feeders;
    std::atomic<int> m_framesSent{0};
    // A delayed thread with the flag it sets when its function has returned.
    struct Later {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_laterMutex;
    std::vector<Later> m_later;
};

Plugin& plugin()
{
    return Plugin::get();
}

// Set as the release function of a connected device context. It records that the context was
// released, by id alone, and frees nothing itself.
void releaseDevice(__tagQdCommonContext* context)
{
    PluginCall c;
    c.entry = "FreeDeviceContext";
    c.device = context->id;
    plugin().record(c);
}

void releaseChannel(__tagQdCommonContext* context)
{
    PluginCall c;
    c.entry = "FreeChannelContext";
    c.channel = context->id;
    plugin().record(c);
}

// The answer of QdLoginDevice when the test set none. A login to a server succeeds with a value of
// its own, while the other routes answer 0.
int defaultLogin()
{
#ifdef TEST_PLUGIN_SERVER
    return qd::login_result::LoggedIn;
#else
    return 0;
#endif
}

} // namespace

extern "C" {

TEST_PLUGIN_EXPORT TestPluginControl* TestPlugin_Control()
{
    return &plugin();
}

TEST_PLUGIN_EXPORT int QdNetAccessInitialize(int)
{
    plugin().record(plugin().call("QdNetAccessInitialize", nullptr));
    return 0;
}

// Joins the threads before the call is recorded, so no frame or delayed answer follows this entry
// in the list. The calls are kept, and a test can still read them after the SDK's cleanup.
TEST_PLUGIN_EXPORT int QdNetAccessCleanup(int)
{
    plugin().stopAll();
    plugin().record(plugin().call("QdNetAccessCleanup", nullptr));
    return 0;
}

TEST_PLUGIN_EXPORT int QdSetWaitTime(void*, int, int, int)
{
    plugin().record(plugin().call("QdSetWaitTime", nullptr));
    return 0;
}

TEST_PLUGIN_EXPORT int QdConnectDevice(__tagQdDeviceContext* device)
{
    PluginCall c = plugin().call("QdConnectDevice", device);
    // The type is that of the last device record, while the text set by call is the address of the
    // first. For a context with one device they are the same record.
    if (device != nullptr && device->devices != nullptr)
        c.type = device->devices[device->deviceCount - 1].deviceType;
    plugin().record(c);
    // While the test keeps "QdConnectDevice.hold" set, the call blocks, looking again every 2 ms
    // for about 30 s at most. It was recorded before, so a test can see that the connect has begun
    // and act while it is pending.
    for (int waited = 0; plugin().result("QdConnectDevice.hold", 0) != 0 && waited < 30000; waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // An object already in the slot means that the device is connected, and a second connect is
    // refused.
    if (device == nullptr || device->header.object != nullptr)
        return -1;
    int result = plugin().result("QdConnectDevice", 0);
    if (result < 0)
        return result;
    // Any non-null value marks the context as connected; the pointer is not followed here. It is
    // set only after a result that is not negative, so after a failed connect the context can be
    // tried again.
    device->header.object = reinterpret_cast<void*>(1);
    device->header.release = &releaseDevice;
    return result;
}

TEST_PLUGIN_EXPORT int QdDisConnectDevice(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdDisConnectDevice", device));
    if (device == nullptr || device->header.object == nullptr)
        return -1;
    // The streams end and the event target goes before the context is marked as disconnected. A
    // second disconnect is recorded but answers -1.
    plugin().stopDevice(device);
    device->header.object = nullptr;
    return 0;
}

TEST_PLUGIN_EXPORT int QdLoginDevice(__tagQdDeviceContext* device)
{
    PluginCall c = plugin().call("QdLoginDevice", device);
    // The server key replaces the address as the recorded text, so a test can check which key was
    // sent.
    if (device != nullptr && device->devices != nullptr)
        c.text = qd::readText(device->devices[0].serverKey);
    plugin().record(c);
    // Blocks as in QdConnectDevice, under a key of its own, so a test can hold the login and let
    // the connect through.
    for (int waited = 0; plugin().result("QdLoginDevice.hold", 0) != 0 && waited < 30000; waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A result for the user name, then for the device type, wins over the
    // entry's own: a device that takes only one user or one protocol.
    if (device != nullptr && device->devices != nullptr && device->deviceCount > 0) {
        const __tagQdDeviceParam& record = device->devices[device->deviceCount - 1];
        // The smallest int stands for "nothing set", so that 0 and the usual negative results can
        // still be set for a user or a type.
        const int none = std::numeric_limits<int>::min();
        // For a last record with the user name "admin" the key is "QdLoginDevice.user:admin". The
        // device type is asked only when there is no result for the user.
        int keyed = plugin().result("QdLoginDevice.user:" + qd::readText(record.userName), none);
        if (keyed == none)
            keyed = plugin().result("QdLoginDevice.type:" + std::to_string(record.deviceType), none);
        if (keyed != none)
            return keyed;
    }
    return plugin().result("QdLoginDevice", defaultLogin());
}

TEST_PLUGIN_EXPORT int QdLogoutDevice(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdLogoutDevice", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdSetAutoConnect(__tagQdDeviceContext* device, int on)
{
    PluginCall c = plugin().call("QdSetAutoConnect", device);
    c.type = on;
    plugin().record(c);
    return 0;
}

TEST_PLUGIN_EXPORT int QdStartSearchDevice(void* owner, int, QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdStartSearchDevice", nullptr));
    if (owner == nullptr || callback == nullptr)
        return -1;
    int result = plugin().result("QdStartSearchDevice", 0);
    // A negative result means that the search did not start, and nothing is reported. With Inside,
    // the reports arrive before this entry returns.
    if (result >= 0)
        plugin().foundReports(callback, user);
    return result;
}

TEST_PLUGIN_EXPORT int QdStopSearchDevice(void*)
{
    plugin().record(plugin().call("QdStopSearchDevice", nullptr));
    return 0;
}

TEST_PLUGIN_EXPORT int QdGetVersion(__tagQdDeviceContext* device, __tagQdVersionInfo*)
{
    plugin().record(plugin().call("QdGetVersion", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdOpenRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                      QdDataCallback callback, void* user)
{
    plugin().record(plugin().call("QdOpenRealplay", device, channel));
    if (device == nullptr || channel == nullptr)
        return -1;
    int result = plugin().result("QdOpenRealplay", 0);
    if (result < 0)
        return result;
    // Set only after the open succeeded, so a failed open leaves the channel's release function as
    // it was.
    channel->header.release = &releaseChannel;
    // Sent on the caller's thread, before the feeder exists, so the event comes before the entry
    // returns and before the first frame.
    if (plugin().startWhen() == When::Inside && channel->channels != nullptr)
        plugin().sendEvent(device, qd::plugin_event::StreamStarted, qd::readText(channel->channels[0].guid));
    plugin().startFeeder(device, Kind::Live, channel, callback, user, 0);
    return result;
}

TEST_PLUGIN_EXPORT int QdCloseRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    plugin().record(plugin().call("QdCloseRealplay", device, channel));
    // Waits for the feeder to end. After that, when called from another thread, no live frame of
    // this device reaches the callback any more.
    plugin().stopFeeder(device, Kind::Live);
    return 0;
}

TEST_PLUGIN_EXPORT int QdPtzControl(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPtzParam* ptz)
{
    PluginCall c = plugin().call("QdPtzControl", device, channel);
    c.type = ptz != nullptr ? ptz->command : 0;
    plugin().record(c);
    return plugin().result("QdPtzControl", 0);
}

TEST_PLUGIN_EXPORT int QdSearchRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                      __tagQdSearchRecordParam* search, QdRecordCallback callback, void* user)
{
    PluginCall c = plugin().call("QdSearchRecord", device, channel);
    if (search != nullptr) {
        c.start = search->startTime;
        c.stop = search->stopTime;
        c.type = search->recordMode;
    }
    plugin().record(c);
    int result = plugin().result("QdSearchRecord", 0);
    // Any negative result set by the test comes back as -1 here, not as the value that was set.
    if (result < 0 || search == nullptr)
        return -1;
    // A playback of the device goes on sending while the search waits for
    // its answer.
    if (plugin().result("QdSearchRecord.feedsPlayback", 0) != 0)
        plugin().feedOneMore(device, Kind::Playback);
    return plugin().answerSearch(channel, callback, user);
}

TEST_PLUGIN_EXPORT int QdPlaybackRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                        __tagQdPlayBackParam* playback, QdDataCallback callback, void* user)
{
    PluginCall c = plugin().call("QdPlaybackRecord", device, channel);
    if (playback != nullptr) {
        c.start = playback->startTime;
        c.stop = playback->stopTime;
        c.type = playback->playMode;
    }
    plugin().record(c);
    if (device == nullptr || channel == nullptr || playback == nullptr)
        return -1;
    int result = plugin().result("QdPlaybackRecord", 0);
    // The device build also refuses a start time that does not fit the last search, so there a
    // search must come first.
    if (result < 0 || !plugin().inLastSearch(playback->startTime, playback->stopTime, false))
        return -1;
    channel->header.release = &releaseChannel;
    // The stop time is passed as 0 because only a download uses it; a playback repeats the clip
    // until it is stopped.
    plugin().startFeeder(device, Kind::Playback, channel, callback, user, 0);
    return result;
}

TEST_PLUGIN_EXPORT int QdPlaybackCtrl(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                      __tagQdPlayBackCtrl* control)
{
    PluginCall c = plugin().call("QdPlaybackCtrl", device, channel);
    if (control != nullptr) {
        c.type = control->code;
        c.start = control->position.time;
        c.text = qd::readText(control->playbackId);
        // The whole control record is kept as bytes, so that a test can check fields that have no
        // place of their own in the call.
        const auto* raw = reinterpret_cast<const uint8_t*>(control);
        c.bytes.assign(raw, raw + sizeof(*control));
    }
    plugin().record(c);
    int result = plugin().result("QdPlaybackCtrl", 0);
    // A seek that the test made fail must not restart the stream. Other controls are only
    // recorded.
    if (result >= 0 && control != nullptr && control->code == qd::playback_ctrl::Seek)
        plugin().restartFeeder(device, Kind::Playback);
    return result;
}

TEST_PLUGIN_EXPORT int QdPlaybackStop(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    plugin().record(plugin().call("QdPlaybackStop", device, channel));
    plugin().stopFeeder(device, Kind::Playback);
    return 0;
}

TEST_PLUGIN_EXPORT int QdDownloadRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                        __tagQdPlayBackParam* playback, QdDataCallback callback, void* user)
{
    PluginCall c = plugin().call("QdDownloadRecord", device, channel);
    if (playback != nullptr) {
        c.start = playback->startTime;
        c.stop = playback->stopTime;
        c.type = playback->playMode;
    }
    plugin().record(c);
    if (device == nullptr || channel == nullptr || playback == nullptr)
        return -1;
    // The default answer of a successful download is 65536 and not 0, so a test has to expect that
    // value unless it sets another.
    int result = plugin().result("QdDownloadRecord", 65536);
    // A download needs a record of the last search with exactly these times in the device build,
    // which is stricter than the check for playbacks.
    if (result < 0 || !plugin().inLastSearch(playback->startTime, playback->stopTime, true))
        return -1;
    channel->header.release = &releaseChannel;
    // The stop time goes along because it becomes the time stamp of the empty record that ends the
    // download.
    plugin().startFeeder(device, Kind::Download, channel, callback, user, playback->stopTime);
    return result;
}

TEST_PLUGIN_EXPORT int QdDownloadStop(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    plugin().record(plugin().call("QdDownloadStop", device, channel));
    plugin().stopFeeder(device, Kind::Download);
    return 0;
}

// Records the call and refuses, so the position callback is never called and the caller has to do
// without positions from the plug-in.
TEST_PLUGIN_EXPORT int QdSetDownloadPositionCallback(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                                     QdPositionCallback, void*)
{
    plugin().record(plugin().call("QdSetDownloadPositionCallback", device, channel));
    return -1;
}

TEST_PLUGIN_EXPORT int QdDownloadPosition(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    plugin().record(plugin().call("QdDownloadPosition", device, channel));
    return -1;
}

TEST_PLUGIN_EXPORT int QdEvent(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdEvent", device));
    return plugin().result("QdEvent", 0);
}

TEST_PLUGIN_EXPORT int QdCloseEvent(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdCloseEvent", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdAddEventParam(__tagQdDeviceContext* device, void*, int, const __tagQdChannelParam* channels,
                                       int count)
{
    PluginCall c = plugin().call("QdAddEventParam", device);
    c.count = count;
    // The first channel's guid replaces the device's address as the text, and count is the number
    // of channels in place of devices.
    if (channels != nullptr && count > 0)
        c.text = qd::readText(channels[0].guid);
    plugin().record(c);
    return plugin().result("QdAddEventParam", 0);
}

TEST_PLUGIN_EXPORT int QdDelEventParam(__tagQdDeviceContext* device, void*, int, const __tagQdChannelParam*, int count)
{
    PluginCall c = plugin().call("QdDelEventParam", device);
    c.count = count;
    plugin().record(c);
    return 0;
}

TEST_PLUGIN_EXPORT int QdSetEventCallback(__tagQdDeviceContext* device, QdEventCallback callback, void* user)
{
    plugin().record(plugin().call("QdSetEventCallback", device));
    // The target receives both the start events of the streams and the events a test fires. A null
    // callback removes it.
    plugin().setTarget(device, callback, user);
    return 0;
}

TEST_PLUGIN_EXPORT int QdStartEvent(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdStartEvent", device));
    return plugin().result("QdStartEvent", 0);
}

TEST_PLUGIN_EXPORT int QdStopEvent(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdStopEvent", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdSetNetParam(__tagQdDeviceContext* device, int, __tagQdDeviceNetParam*, int, QdResultCallback,
                                     void*)
{
    plugin().record(plugin().call("QdSetNetParam", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdGetNetParam(__tagQdDeviceContext* device, int requestType, __tagQdDeviceNetParam* net, int,
                                     QdResultCallback, void*)
{
    PluginCall c = plugin().call("QdGetNetParam", device);
    c.type = requestType;
    plugin().record(c);
    if (net == nullptr)
        return -1;
    // The fields are filled before the entry's own result is looked up, so they are set even when
    // the test makes the call fail.
    net->port2 = plugin().result("QdGetNetParam.port2", 8554);
    qd::writeText(net->mac, "00:11:22:33:44:55");
    return plugin().result("QdGetNetParam", 0);
}

TEST_PLUGIN_EXPORT int QdUpgrade(__tagQdDeviceContext* device, const char*)
{
    plugin().record(plugin().call("QdUpgrade", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdGetServerParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdServerInfo*,
                                        int, QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdGetServerParam", device);
    c.type = type;
    plugin().record(c);
    // Points into the copy of the content made for this answer. An empty list is passed as a null
    // pointer with count 0.
    return plugin().answer(type, callback, user, [](ServerContent& content, __tagQdCallbackData& data) {
        data.records = content.servers.empty() ? nullptr : content.servers.data();
        data.count = static_cast<int32_t>(content.servers.size());
    });
}

TEST_PLUGIN_EXPORT int QdSetStorageParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdStorageInfo*,
                                         int count, QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdSetStorageParam", device);
    c.type = type;
    c.count = count;
    plugin().record(c);
    int result = plugin().result("QdSetStorageParam", 0);
    // After a failing result the callback is not called; the return value is the only answer.
    if (result < 0)
        return result;
    // The fill function does nothing, so the callback gets a success result with neither records
    // nor a count. The other setting entries confirm in the same way.
    plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
    return result;
}

TEST_PLUGIN_EXPORT int QdSetChannelScheduleParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                                                 __tagQdChannelScheduleInfo*, int, QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdSetChannelScheduleParam", device));
    return plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
}

TEST_PLUGIN_EXPORT int QdSetDeviceParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdDeviceParam*,
                                        int, __tagQdChannelParam*, int, QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdSetDeviceParam", device));
    return plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
}

TEST_PLUGIN_EXPORT int QdGetDeviceParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, void*, int, void*, int,
                                        QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdGetDeviceParam", device);
    c.type = type;
    plugin().record(c);
    int result = plugin().result("QdGetDeviceParam", 0);
    if (result < 0)
        return result;
    // Two lists go out in one answer: the devices in records and count, the channels in records2
    // and count2.
    return plugin().answer(type, callback, user, [](ServerContent& content, __tagQdCallbackData& data) {
        data.records = content.devices.empty() ? nullptr : content.devices.data();
        data.count = static_cast<int32_t>(content.devices.size());
        data.records2 = content.channels.empty() ? nullptr : content.channels.data();
        data.count2 = static_cast<int32_t>(content.channels.size());
    });
}

TEST_PLUGIN_EXPORT int QdGetUserParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, void*, int,
                                      QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdGetUserParam", device);
    c.type = type;
    plugin().record(c);
    // There is always exactly one user record, even when the test has not set its content.
    return plugin().answer(type, callback, user, [](ServerContent& content, __tagQdCallbackData& data) {
        data.records = &content.user;
        data.count = 1;
    });
}

TEST_PLUGIN_EXPORT int QdGetChannelRightsParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                                               __tagQdUserChannelRights* key, int, QdResultCallback callback,
                                               void* user)
{
    PluginCall c = plugin().call("QdGetChannelRightsParam", device);
    c.type = type;
    // The user's guid replaces the address as the text, so a test can check whose rights were
    // asked for. The answer does not depend on it.
    if (key != nullptr)
        c.text = qd::readText(key->userGuid);
    plugin().record(c);
    return plugin().answer(type, callback, user, [](ServerContent& content, __tagQdCallbackData& data) {
        data.records = content.rights.empty() ? nullptr : content.rights.data();
        data.count = static_cast<int32_t>(content.rights.size());
    });
}

TEST_PLUGIN_EXPORT int QdGetViewGroupInfo(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                                          __tagQdViewGroupInfo* key, QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdGetViewGroupInfo", device);
    c.type = type;
    if (key != nullptr)
        c.text = qd::readText(key->userGuid);
    plugin().record(c);
    return plugin().answer(type, callback, user, [](ServerContent& content, __tagQdCallbackData& data) {
        data.records = content.viewGroups.empty() ? nullptr : content.viewGroups.data();
        data.count = static_cast<int32_t>(content.viewGroups.size());
    });
}

TEST_PLUGIN_EXPORT int QdGetViewGroupData(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                                          __tagQdViewGroupInfo* key, QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdGetViewGroupData", device);
    c.type = type;
    // Copied into a string because a delayed answer runs after this call, when the caller's key
    // may be gone.
    std::string guid = key != nullptr ? qd::readText(key->guid) : "";
    c.text = guid;
    plugin().record(c);
    return plugin().answer(type, callback, user, [guid](ServerContent& content, __tagQdCallbackData& data) {
        // Looks for the tree with the requested guid. When there is none, the callback still
        // comes, with null records and a count of 0.
        for (auto& tree : content.viewGroupTrees) {
            if (qd::readText(tree.info.guid) == guid) {
                data.records = &tree;
                data.count = 1;
            }
        }
    });
}

TEST_PLUGIN_EXPORT int QdSetViewGroupData(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroup*,
                                          QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdSetViewGroupData", device));
    return plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
}

TEST_PLUGIN_EXPORT int QdPlaybackPosition(__tagQdDeviceContext* device, __tagQdChannelContext* channel,
                                          __tagQdPlayBackCtrl*, QdPositionCallback, void*)
{
    plugin().record(plugin().call("QdPlaybackPosition", device, channel));
    return 0;
}

// This entry and QdStopDownloadPicture are not recorded. It refuses, while QdDownloadPicture2
// delivers pictures.
TEST_PLUGIN_EXPORT int QdDownloadPicture(__tagQdDeviceContext*, __tagQdRecordElementParam*, int)
{
    return -1;
}

TEST_PLUGIN_EXPORT int QdStopDownloadPicture(__tagQdDeviceContext*)
{
    return 0;
}

TEST_PLUGIN_EXPORT int QdDownloadPicture2(__tagQdDeviceContext* device, __tagQdRecordElementParam* elements, int count)
{
    PluginCall c = plugin().call("QdDownloadPicture2", device);
    c.count = count;
    plugin().record(c);
    // Each element gets the same picture, copied into the caller's own buffer before the entry
    // returns. PictureSize is the room in the buffer on the way in and the reported size on the
    // way out.
    for (int i = 0; elements != nullptr && i < count; ++i)
        plugin().fillPictures(elements[i].PictureInfo.PictureData, elements[i].PictureInfo.PictureSize);
    return plugin().result("QdDownloadPicture2", 0);
}

TEST_PLUGIN_EXPORT int QdSendHeartbeat(__tagQdDeviceContext* device)
{
    plugin().record(plugin().call("QdSendHeartbeat", device));
    return 0;
}

TEST_PLUGIN_EXPORT int QdManualRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, void*)
{
    plugin().record(plugin().call("QdManualRecord", device, channel));
    return 0;
}

TEST_PLUGIN_EXPORT int QdSetArchiveParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                                         __tagQdArchiveinfo*, int, QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdSetArchiveParam", device));
    return plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
}

TEST_PLUGIN_EXPORT int QdSetEMap(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserEMapInfo*,
                                 QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdSetEMap", device));
    return plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
}

TEST_PLUGIN_EXPORT int QdGetEMap(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserEMapInfo*,
                                 QdResultCallback callback, void* user)
{
    PluginCall c = plugin().call("QdGetEMap", device);
    c.type = type;
    plugin().record(c);
    return plugin().answer(type, callback, user, [](ServerContent& content, __tagQdCallbackData& data) {
        // The record must outlive this function, because the callback reads it after the fill has
        // returned. One per thread keeps answers given on different threads at the same time
        // apart.
        static thread_local __tagQdUserEMapInfo maps;
        // The variable keeps its content between answers, so fields not set below have to be
        // cleared each time.
        qd::zeroFill(maps);
        maps.mapCount = static_cast<int32_t>(content.maps.size());
        maps.maps = content.maps.empty() ? nullptr : content.maps.data();
        maps.itemCount = static_cast<int32_t>(content.mapItems.size());
        maps.items = content.mapItems.empty() ? nullptr : content.mapItems.data();
        data.records = &maps;
        data.count = 1;
    });
}

TEST_PLUGIN_EXPORT int QdDownloadEMapPicture(__tagQdDeviceContext* device, __tagQdEMapInfo* maps, int count)
{
    PluginCall c = plugin().call("QdDownloadEMapPicture", device);
    c.count = count;
    plugin().record(c);
    // Works like the pictures of records: the buffers are filled in place, and imageSize changes
    // from the room available to the reported size.
    for (int i = 0; maps != nullptr && i < count; ++i)
        plugin().fillPictures(maps[i].imageData, maps[i].imageSize);
    return plugin().result("QdDownloadEMapPicture", 0);
}

TEST_PLUGIN_EXPORT int QdSearchHistoryAlarm(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                                            __tagQdSearchAlarmParam*, QdResultCallback callback, void* user)
{
    plugin().record(plugin().call("QdSearchHistoryAlarm", device));
    // Confirms the search without any alarm records, whatever was searched for.
    return plugin().answer(type, callback, user, [](ServerContent&, __tagQdCallbackData&) {});
}

} // extern "C"
