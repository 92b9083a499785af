// The export's file side with no SDK behind it: a path the record cannot
// hold fails the export once and opens nothing, the progress stamp follows
// every block all the same, the end mark finishes the export, and once the
// queue took the task back no late block reaches it.
#include "ExportRecordWriter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(ExportRecordWriter, APathTooLongFailsOnceTheStampFollowsAndTheEndMarkFinishes)
{
    std::vector<std::pair<unsigned, YQ::TaskErrorType>> failed;
    std::vector<unsigned> finished;
    ExportRecordWriter writer([&](unsigned serial) { finished.push_back(serial); },
                              [&](unsigned serial, YQ::TaskErrorType error) { failed.emplace_back(serial, error); });
    YQ::_EXPORT_TASK task;
    task.FullFileName = "/tmp/" + QString(1100, 'a') + ".mov";
    writer.begin(&task, 7);

    uint8_t bytes[4] = {0, 0, 0, 1};
    QD_DATA_PARAM block;
    qd::zeroFill(block);
    block.data = bytes;
    block.length = 4;
    for (uint32_t stamp : {100u, 101u}) {
        block.header.timeStamp = stamp;
        writer.write(&block);
    }
    EXPECT_EQ((std::vector<std::pair<unsigned, YQ::TaskErrorType>>{{7, YQ::CreatePathError}}), failed);
    EXPECT_EQ(101u, writer.currentTime(&task));
    EXPECT_TRUE(finished.empty());

    QD_DATA_PARAM endMark;
    qd::zeroFill(endMark);
    endMark.header.timeStamp = 160;
    writer.write(&endMark);
    EXPECT_EQ(std::vector<unsigned>{7}, finished);
    EXPECT_EQ(160u, task.CurrentTime);

    QString written;
    EXPECT_FALSE(writer.end(written)) << "no record was opened";
    EXPECT_EQ(task.FullFileName, written);
    block.header.timeStamp = 170;
    writer.write(&block);
    writer.write(nullptr);
    EXPECT_EQ(160u, task.CurrentTime);
    EXPECT_EQ(1u, failed.size());
}
