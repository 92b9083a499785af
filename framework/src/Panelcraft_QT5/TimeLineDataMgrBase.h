// Source of recording data behind the time lines. A time line asks it once
// per repaint whether anything is recorded in view, then column by column
// which recording covers a second and whether an alarm falls within the
// column's span; lock()/unlock() bracket every such pass.
#pragma once

#include "PanelcraftGlobal.h"

#include <qd/QdEnums.h>

#include <QDateTime>
#include <QObject>

class PANELCRAFT_EXPORT TimeLineDataMgrBase : public QObject
{
    Q_OBJECT

public:
    explicit TimeLineDataMgrBase(QObject* parent = nullptr);
    ~TimeLineDataMgrBase() override;

    // Implementations write type and mode only when a recording covers
    // `time`; the caller presets both to 0 ("nothing recorded").
    virtual bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode,
                                      unsigned int time, bool currentOnly);
    virtual bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode,
                                      unsigned int time, const char* channelGuid);
    virtual bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end);
    virtual void lock();
    virtual void unlock();

    // Whether an alarm recording overlaps the seconds [begin, end): a column
    // of a zoomed-out time line spans many seconds, and a short alarm
    // between two sampled seconds must still show. The base answers false,
    // so a source that does not answer these shows alarms only where a
    // column's second falls on one.
    virtual bool alarmInTimeRange(unsigned int begin, unsigned int end, bool currentOnly);
    virtual bool alarmInTimeRange(unsigned int begin, unsigned int end, const char* channelGuid);
};
