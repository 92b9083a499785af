// The recorded pieces of the channels of a view: it starts their searches
// through the shared-data library, keeps the pieces per channel and answers
// the time line as its data source. Results are stored on the thread that
// delivers them, under the manager's mutex; the time line brackets its
// questions with lock() and unlock().
#pragma once

#include "LmLogicGlobal.h"

#include <QdRecordElementParam.h>
#include <TimeLineDataMgrBase.h>

#include <qd/QdRecords.h>

#include <QDateTime>
#include <QString>

#include <map>
#include <mutex>
#include <vector>

class LMLOGIC_EXPORT RecordMgr : public TimeLineDataMgrBase
{
    Q_OBJECT

public:
    enum FindType {
        FindContaining = 0,
        FindPrevious = 1,
        FindNext = 2,
        FindFirst = 3,
        FindLast = 4,
    };

    explicit RecordMgr(QObject* parent = nullptr);
    ~RecordMgr() override;

    // Not owned; clears the selected channel.
    void setChannelPtrVector(std::vector<__tagQdChannelParam*>* channels);
    void setSelectedChannel(__tagQdChannelParam* channel);
    // The 30 calendar days before *t; true when a search was started.
    bool searchRecord(const QDateTime* t);
    bool isChannelSearched(const __tagQdChannelParam* channel, __tagQdSearchRecordParam* request);
    void addRecord(__tagQdRecordParam* result);
    // Handed to the searches with the manager as user. Results for a
    // manager that has been deleted are dropped.
    static int searchRecordResultCallback(__tagQdRecordParam* result, void* user);
    bool isInstanceValid(RecordMgr* p);

    // Pointers into the store, valid until the next result is stored.
    QdRecordElementParam* find(const char* channelGuid, unsigned int t, FindType type);
    static QdRecordElementParam* find(std::vector<QdRecordElementParam>& list, unsigned int t, FindType type);
    static bool isChannelInVector(const char* channelGuid, std::vector<__tagQdChannelParam*>* channels);
    QDateTime aDateTimeHavingRecord(const char* channelGuid);
    QDateTime findRecordTime(const QDateTime& t, FindType type);

    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int t,
                              bool selectedOnly) override;
    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int t,
                              const char* channelGuid) override;
    bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end) override;
    bool alarmInTimeRange(unsigned int begin, unsigned int end, bool selectedOnly) override;
    bool alarmInTimeRange(unsigned int begin, unsigned int end, const char* channelGuid) override;
    void lock() override;
    void unlock() override;

signals:
    void recordDataChangeded();

private:
    using RecordList = std::vector<QdRecordElementParam>;
    // The alarm pieces of a list, in its order: first second and the end
    // of what they cover.
    struct AlarmSpan {
        unsigned int start;
        unsigned int until;
    };
    using AlarmSpans = std::vector<AlarmSpan>;

    RecordList* listOf(const char* channelGuid);
    RecordList* selectedList();
    const AlarmSpans* alarmsOf(const char* channelGuid) const;
    const AlarmSpans* selectedAlarms() const;
    static bool pieceAt(RecordList* list, unsigned int t, __enumQdRecordType& type, __enumQdRecordMode& mode);
    static bool alarmIn(const AlarmSpans* spans, unsigned int begin, unsigned int end);

    std::mutex _mutex;
    std::map<QString, RecordList> _recordMap;
    std::map<QString, AlarmSpans> _alarmSpans;
    std::vector<__tagQdChannelParam*>* _channels = nullptr;
    __tagQdChannelParam* _selectedChannel = nullptr;

    // Between lock() and unlock() neither the store nor the view's channels
    // change, so a pass looks its lists up once.
    bool _inPass = false;
    RecordList* _passSelected = nullptr;
    std::vector<RecordList*> _passLists;
    const AlarmSpans* _passSelectedAlarms = nullptr;
    std::vector<const AlarmSpans*> _passAlarms;
};
