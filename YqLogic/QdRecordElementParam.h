// One recorded piece as the client keeps it: the SDK's record element, the
// display name of its channel, a selection mark, the list model that shows
// it and the thumbnail bytes it owns. A picture pointer that comes inside an
// SDK record is never adopted: a positive size with a null pointer stands
// for a thumbnail the device has and that is not loaded yet.
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QDateTime>
#include <QImage>
#include <QString>

class QAbstractItemModel;

class YQLOGIC_EXPORT QdRecordElementParam
{
public:
    QdRecordElementParam();
    explicit QdRecordElementParam(const QD_RECORD_ELEMENT_PARAM& record);
    explicit QdRecordElementParam(const QD_RECORD_ELEMENT_PARAM* record);
    // Copies every member, the model too, with a duplicate of the picture.
    QdRecordElementParam(const QdRecordElementParam& other);
    // Copies all but the model, with a duplicate of the picture.
    QdRecordElementParam& operator=(const QdRecordElementParam& other);
    ~QdRecordElementParam();

    void clear();
    // The loaded thumbnail; otherwise asks the thumbnail loader for it (when
    // the device has one) and gives a null image.
    QImage previewImage() const;
    // 0 when t lies in the piece (or equals the start of an empty piece), 1
    // when the piece ends at or before t, -1 when it starts after t.
    int isTimeInRecord(const unsigned int& t) const;
    QDateTime startTime() const;
    QDateTime stopTime() const;
    QString recordName() const;

    QD_RECORD_ELEMENT_PARAM data;
    QAbstractItemModel* model;
    char name[64];
    bool checked;

private:
    void copyPicture(const QD_RECORD_ELEMENT_PARAM& source);
};
