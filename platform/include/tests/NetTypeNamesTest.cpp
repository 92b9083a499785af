#include <qdnet/QdNetTypes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

namespace {

// The typed exports of the device protocol client encode their record
// parameters by name, so each record must be a class of exactly that name
// in the global namespace (a typedef over a differently named tag would
// change every exported name that uses it).
struct NameCase {
    const std::type_info& type;
    const char* name;
};

TEST(NetTypeNames, TypedExportRecordsKeepTheirOwnNames)
{
    const NameCase cases[] = {
        {typeid(QD_CHANNEL_SCOPE), "QD_CHANNEL_SCOPE"},
        {typeid(QD_CHANNEL_PROPERTY_), "QD_CHANNEL_PROPERTY_"},
        {typeid(QD_PTZ_PROPERTY), "QD_PTZ_PROPERTY"},
        {typeid(QD_PRESET_POINT_PROPERTY), "QD_PRESET_POINT_PROPERTY"},
        {typeid(QD_CRUISE_POINT_PROPERTY), "QD_CRUISE_POINT_PROPERTY"},
        {typeid(QD_CRUISE_LINE_PROPERTY), "QD_CRUISE_LINE_PROPERTY"},
        {typeid(QD_PTZ_SERIAL_PROPERTY), "QD_PTZ_SERIAL_PROPERTY"},
        {typeid(QD_ENCODING_SCOPE), "QD_ENCODING_SCOPE"},
        {typeid(QD_MOTION_DETECT_INFO), "QD_MOTION_DETECT_INFO"},
        {typeid(QD_NVR_MOTIONDETECTION_PROPERTY), "QD_NVR_MOTIONDETECTION_PROPERTY"},
        {typeid(QD_NVR_VIDEOCOVER_PROPERTY), "QD_NVR_VIDEOCOVER_PROPERTY"},
        {typeid(QD_LOG_GREP_INFO), "QD_LOG_GREP_INFO"},
        {typeid(QD_LOG_INFO), "QD_LOG_INFO"},
        {typeid(QD_SMTP_PROPERTY), "QD_SMTP_PROPERTY"},
        {typeid(QD_FTP_PROPERTY), "QD_FTP_PROPERTY"},
        {typeid(QD_DDNS_PROPERTY), "QD_DDNS_PROPERTY"},
        {typeid(QD_STORAGE_PROPERTY), "QD_STORAGE_PROPERTY"},
        {typeid(QD_STORAGE_OPTION), "QD_STORAGE_OPTION"},
        {typeid(QD_STORAGE_INFO_), "QD_STORAGE_INFO_"},
        {typeid(QD_DISPLAY_PROPERTY), "QD_DISPLAY_PROPERTY"},
        {typeid(QD_AUDIO_PROPERTY), "QD_AUDIO_PROPERTY"},
        {typeid(QD_ALARM_SCOPE), "QD_ALARM_SCOPE"},
        {typeid(QD_ALARM_PROPERTY), "QD_ALARM_PROPERTY"},
        {typeid(QD_NVR_ALARM_PROPERTY), "QD_NVR_ALARM_PROPERTY"},
        {typeid(QD_REGULAR_RECORD_PROPERTY), "QD_REGULAR_RECORD_PROPERTY"},
        {typeid(QD_NVR_REGULAR_RECORD_PROPERTY), "QD_NVR_REGULAR_RECORD_PROPERTY"},
        {typeid(QD_REGULAR_SNAP_PROPERTY), "QD_REGULAR_SNAP_PROPERTY"},
        {typeid(QD_NVR_REGULAR_SNAP_PROPERTY), "QD_NVR_REGULAR_SNAP_PROPERTY"},
        {typeid(QD_ROI_PROPERTY), "QD_ROI_PROPERTY"},
        {typeid(QD_LDC_PROPERTY), "QD_LDC_PROPERTY"},
        {typeid(QD_VIDEO_OUTPUT_PROPERTY), "QD_VIDEO_OUTPUT_PROPERTY"},
        {typeid(QD_COMMON_SYS_PROPERTY), "QD_COMMON_SYS_PROPERTY"},
    };
    for (const NameCase& c : cases) {
        const std::string expected = std::to_string(std::strlen(c.name)) + c.name;
        EXPECT_EQ(c.type.name(), expected) << c.name;
    }

    // One whole parameter list as the typed export encodes it.
    EXPECT_STREQ(typeid(int (*)(int, QD_PTZ_PROPERTY*)).name(), "PFiiP15QD_PTZ_PROPERTYE");
}

} // namespace
