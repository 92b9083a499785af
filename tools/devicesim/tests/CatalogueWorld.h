// The program with a day of recordings on two channels, a logged-in
// command channel of the protocol client, and helpers to play a file with
// the client's playback channel and read the device's media time stamps.
#pragma once

#include "RecordingSink.h"

#include <CLoginAccess.h>
#include <CPlayBack.h>
#include <DayCatalogue.h>
#include <DeviceSimProcess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace devicesim_test {

constexpr const char* kDay = "2026-03-14";

class CatalogueWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(devicesim::DayCatalogue::ParseDate(kDay, dayStart));
        ASSERT_TRUE(program.Start({"--clips", testing_support::workDir() + "/media/channels", "--channels", "2",
                                   "--recordings", kDay}))
            << program.Output();
        std::strcpy(record.address, "127.0.0.1");
        record.port = program.Port();
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, "123456");
        ASSERT_EQ(command.Login(&record), 0);
    }
    void TearDown() override
    {
        command.Logout();
        EXPECT_TRUE(program.Stop());
    }

    // The listed files of a channel over the whole day.
    std::vector<QD_PLAYBACK_FILE_INFO> Search(int channel)
    {
        QD_PLAYBACK_GREP_INFO request{};
        request.recordType = 2;
        request.startTime = dayStart;
        request.stopTime = dayStart + 86399;
        std::vector<QD_PLAYBACK_FILE_INFO> files(512);
        int count = 0;
        if (command.SearchRecordFile(channel, &request, files.data(), 512, &count) != 0)
            return {};
        files.resize(static_cast<size_t>(count));
        return files;
    }
    // The first listed file of channel 1 lasting this many seconds.
    QD_PLAYBACK_FILE_INFO FileOfLength(uint64_t seconds)
    {
        for (const QD_PLAYBACK_FILE_INFO& file : Search(1)) {
            if (file.stopTime - file.startTime == seconds)
                return file;
        }
        ADD_FAILURE() << "no file of " << seconds << " s";
        return {};
    }
    std::unique_ptr<netaccess_zul::CPlayBack> Play(const QD_PLAYBACK_FILE_INFO& file, bool download = false)
    {
        auto stream = std::make_unique<netaccess_zul::CPlayBack>(&streamSink);
        if (download)
            stream->SetDownloadType(true);
        _QD_CLIENTINFO streamRecord = record;
        streamRecord.channel = file.channel;
        QD_PLAYBACK_FILE_INFO copy = file;
        EXPECT_EQ(stream->StartPlayBack(&streamRecord, &copy), 0);
        EXPECT_TRUE(streamSink.WaitEvent(netaccess_zul::kEventStreamRunning, 60000));
        return stream;
    }

    // Media time stamps of the pictures received so far (kind 0).
    std::vector<uint32_t> PictureStamps()
    {
        std::vector<uint32_t> stamps;
        for (const auto& frame : streamSink.Frames()) {
            if (frame.info.kind == 0)
                stamps.push_back(frame.info.timeStamp);
        }
        return stamps;
    }
    size_t SoundFrames()
    {
        size_t n = 0;
        for (const auto& frame : streamSink.Frames())
            n += frame.info.kind == 1 ? 1 : 0;
        return n;
    }
    static void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    uint32_t dayStart = 0;
    wardex_testing::DeviceSimProcess program;
    qdzul_test::RecordingSink commandSink;
    qdzul_test::RecordingSink streamSink;
    netaccess_zul::CLoginAccess command{&commandSink};
    _QD_CLIENTINFO record{};
};

}  // namespace devicesim_test
