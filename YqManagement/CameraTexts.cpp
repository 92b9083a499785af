/*
 * Builds a camera's shown text; with an empty device name channel 0 reads _1.
 */
#include "CameraTexts.h"

QString CameraTexts::of(const std::string& deviceName, int number)
{
    return QString::fromStdString(deviceName) + "_" + QString::number(number + 1);
}
