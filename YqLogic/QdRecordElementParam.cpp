/*
 * Keeps a copied record element together with a thumbnail buffer that one object alone owns. The
 * constructors from a record drop its picture pointer but leave the size, which later makes
 * previewImage() ask the loader. Copying duplicates the bytes through copyPicture(), and clear()
 * frees them for both assignment and destruction.
 */
#include "QdRecordElementParam.h"

#include "RecordPicLoader.h"
#include "YqLogic.h"

#include <cstring>

QdRecordElementParam::QdRecordElementParam() : model(nullptr), checked(false)
{
    qd::zeroFill(data);
    std::memset(name, 0, sizeof(name));
}

QdRecordElementParam::QdRecordElementParam(const QD_RECORD_ELEMENT_PARAM& record) : QdRecordElementParam()
{
    data = record;
    data.PictureInfo.PictureData = nullptr;
}

QdRecordElementParam::QdRecordElementParam(const QD_RECORD_ELEMENT_PARAM* record) : QdRecordElementParam()
{
    if (record == nullptr)
        return;
    data = *record;
    data.PictureInfo.PictureData = nullptr;
}

QdRecordElementParam::QdRecordElementParam(const QdRecordElementParam& other)
    : data(other.data), model(other.model), checked(other.checked)
{
    std::memcpy(name, other.name, sizeof(name));
    // The member copy took over the other object's pointer. It must go before copyPicture(), which
    // returns early for a size below 1 and would leave one buffer with two owners.
    data.PictureInfo.PictureData = nullptr;
    copyPicture(other.data);
}

QdRecordElementParam& QdRecordElementParam::operator=(const QdRecordElementParam& other)
{
    if (this == &other)
        return *this;
    // Frees the old thumbnail before data is overwritten. It also sets model to null, and an
    // assignment leaves it so.
    clear();
    data = other.data;
    data.PictureInfo.PictureData = nullptr;
    checked = other.checked;
    std::memcpy(name, other.name, sizeof(name));
    copyPicture(other.data);
    return *this;
}

QdRecordElementParam::~QdRecordElementParam()
{
    clear();
}

void QdRecordElementParam::copyPicture(const QD_RECORD_ELEMENT_PARAM& source)
{
    const QD_PICTURE_INFO& picture = source.PictureInfo;
    if (picture.PictureData == nullptr || picture.PictureSize < 1)
        return;
    data.PictureInfo.PictureData = new uint8_t[static_cast<size_t>(picture.PictureSize)];
    std::memcpy(data.PictureInfo.PictureData, picture.PictureData, static_cast<size_t>(picture.PictureSize));
}

void QdRecordElementParam::clear()
{
    delete[] data.PictureInfo.PictureData;
    // Also nulls the picture pointer, so that a second clear() deletes nothing.
    qd::zeroFill(data);
    model = nullptr;
    std::memset(name, 0, sizeof(name));
    checked = false;
}

QImage QdRecordElementParam::previewImage() const
{
    const QD_PICTURE_INFO& picture = data.PictureInfo;
    if (picture.PictureSize <= 0)
        return QImage();
    if (picture.PictureData != nullptr)
        return QImage::fromData(picture.PictureData, picture.PictureSize, "jpg");
    // The bytes are not here yet: this call gives a null image, and a later one decodes them once
    // they are stored in PictureData.
    RecordPicLoader* loader = yqRecordPicLoader();
    loader->setModel(model);
    loader->addDownloadTask(data);
    return QImage();
}

int QdRecordElementParam::isTimeInRecord(const unsigned int& t) const
{
    const unsigned int start = data.StartTime;
    const unsigned int stop = data.StopTime;
    // Must come before the stop test, which would give 1 for an empty piece at 100 and t = 100. A
    // piece from 100 to 200 gives 0 for 100 and 199, 1 for 200 and -1 for 99.
    if (start == stop && t == start)
        return 0;
    if (t >= stop)
        return 1;
    if (t < start)
        return -1;
    return 0;
}

QDateTime QdRecordElementParam::startTime() const
{
    return QDateTime::fromSecsSinceEpoch(data.StartTime);
}

QDateTime QdRecordElementParam::stopTime() const
{
    return QDateTime::fromSecsSinceEpoch(data.StopTime);
}

QString QdRecordElementParam::recordName() const
{
    return QString::fromStdString(qd::readText(name));
}
