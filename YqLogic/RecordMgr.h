// The recorded pieces found for the channels of one play view: it starts
// the searches through the shared-data library, keeps the pieces per
// channel and answers the time lines as their data source. Results arrive on
// the library's thread and are stored on the GUI thread, so everything the
// pages ask reads a store only the GUI thread changes; lock() and unlock()
// still bracket every time-line pass.
#pragma once

#include "QdRecordElementParam.h"
#include "YqLogicGlobal.h"

#include <TimeLineDataMgrBase.h>

#include <qd/QdRecords.h>

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class YQLOGIC_EXPORT RecordMgr : public TimeLineDataMgrBase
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

    // The page owns the vector; the store is kept across changes.
    void setChannelPtrVector(std::vector<QD_CHANNEL_PARAM*>* channels);
    void setSelectedChannel(QD_CHANNEL_PARAM* channel);
    // The 30 days before *t, every record mode.
    bool searchRecord(const QDateTime* t);
    // The whole day of *day in one record mode.
    bool searchNvrRecord(const QDateTime* day, __enumQdRecordMode mode);

    // Pointers into the store, valid until the next result is stored.
    QdRecordElementParam* find(const char* channelGuid, unsigned int t, FindType type);
    static QdRecordElementParam* find(std::vector<QdRecordElementParam>& list, unsigned int t, FindType type);
    QDateTime findRecordTime(const QDateTime& t, FindType type);
    QDateTime aDateTimeHavingRecord(const char* channelGuid);
    // The stored pieces by channel GUID; read it between lock() and unlock().
    const std::map<QString, std::vector<QdRecordElementParam>>& recordMap() const { return _recordMap; }

    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              bool currentOnly) override;
    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              const char* channelGuid) override;
    bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end) override;
    void lock() override;
    void unlock() override;
    bool alarmInTimeRange(unsigned int begin, unsigned int end, bool currentOnly) override;
    bool alarmInTimeRange(unsigned int begin, unsigned int end, const char* channelGuid) override;

signals:
    // Emitted on the GUI thread after each stored result, with the range of
    // the last search request.
    void recordDataChangeded(const QDateTime* st = nullptr, const QDateTime* et = nullptr);

private:
    using RecordList = std::vector<QdRecordElementParam>;
    // The alarm pieces of a list, in its order: first second and the end
    // of what they cover.
    struct AlarmSpan {
        unsigned int start;
        unsigned int until;
    };
    using AlarmSpans = std::vector<AlarmSpan>;
    struct ListView {
        RecordList* list = nullptr;
        const AlarmSpans* alarms = nullptr;
    };

    bool search(QD_SEARCH_RECORD_PARAM* request);
    bool isChannelSearched(QD_CHANNEL_PARAM* channel, const QD_SEARCH_RECORD_PARAM* request);
    bool isChannelInVector(const QString& guid) const;
    // On the result's thread, while the locator holds this manager: builds
    // the holders and hands them to the GUI thread.
    void addRecord(QD_RECORD_PARAM* result);
    void storeRecords(const QString& guid, RecordList&& list);

    ListView listOf(const char* channelGuid);
    ListView selectedList();
    std::vector<ListView> viewLists();
    static bool pieceAt(const ListView& view, unsigned int time, __enumQdRecordType& type, __enumQdRecordMode& mode);
    static bool alarmIn(const ListView& view, unsigned int begin, unsigned int end);

    friend int searchRecordResultCallback(QD_RECORD_PARAM* result, void* user);

    std::mutex _mutex;
    std::map<QString, RecordList> _recordMap;
    std::map<QString, AlarmSpans> _alarmSpans;
    std::vector<QD_CHANNEL_PARAM*>* _channels = nullptr;
    QD_CHANNEL_PARAM* _selectedChannel = nullptr;
    QDateTime _searchStart;
    QDateTime _searchEnd;

    // What a time-line pass asks about, looked up once at lock(): the view's
    // channels and the selected channel cannot change while the GUI thread
    // paints.
    bool _inPass = false;
    ListView _passSelected;
    std::vector<ListView> _passChannels;
    bool _passGuidValid = false;
    char _passGuid[48] = {};
    ListView _passGuidList;
};

// The callback handed to CClient::SearchRecord, with the manager as user.
YQLOGIC_EXPORT int searchRecordResultCallback(QD_RECORD_PARAM* result, void* user);
