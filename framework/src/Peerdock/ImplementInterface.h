// The per-device interface of the plug-in: the callbacks and records a
// device object keeps, and the operations the entry points call.
#pragma once

#include <nimbrel/P2PRecords.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdRecords.h>

#include <string>

namespace netaccess_p2p {

// Base of a device object. The virtual operations here answer -1, apart from SetAlarmCallback, so
// a derived class overrides just what it supports and a call to the rest reports failure instead
// of doing nothing silently.
class ImplementInterface {
public:
    ImplementInterface();
    // Virtual, so that deleting through a base pointer also runs the derived destructor, which may
    // have streams to stop.
    virtual ~ImplementInterface() = default;

    virtual int GetVersion(__tagQdVersionInfo*) { return -1; }
    virtual int Connect(int, const std::string&, int, const std::string&, const std::string&, const std::string&, int,
                        const std::string&)
    {
        return -1;
    }
    virtual int DisConnect() { return -1; }
    virtual int Login() { return -1; }
    virtual int Logout() { return -1; }
    virtual int SetAutoConnect(int) { return -1; }
    virtual int RealPlayStart(__tagQdChannelContext*, QdDataCallback, void*) { return -1; }
    virtual int StartRealStream() { return -1; }
    virtual int StopRealStream() { return -1; }
    virtual int RealPlayStop() { return -1; }
    virtual int CtrlPtz(__tagQdChannelContext*, __tagQdPtzParam*) { return -1; }
    virtual int SetAlarmCallback(QdEventCallback callback, void* user);
    virtual int OpenEvent2() { return -1; }
    virtual int CloseEvent() { return -1; }
    virtual int AddAlarmParam(const __tagQdChannelParam*, int) { return -1; }
    virtual int DelAlarmParam(const __tagQdChannelParam*, int) { return -1; }
    virtual int AlarmStart() { return -1; }
    virtual int AlarmStop() { return -1; }
    virtual int StartSearchRecordFile(std::string, __tagQdChannelContext*, unsigned, unsigned, __enumQdRecordMode,
                                      QdRecordCallback, void*)
    {
        return -1;
    }
    virtual int SearchRecord(__tagQdChannelContext*, __tagQdSearchRecordParam*, QdRecordCallback, void*) { return -1; }
    virtual int PlaybackRecord(std::string, __tagQdChannelContext*, __tagQdPlayBackParam*, QdDataCallback, void*)
    {
        return -1;
    }
    virtual int PlaybackStop() { return -1; }
    virtual int PlaybackCtrl(__tagQdPlayBackCtrl*) { return -1; }
    virtual int DownloadRecord(__tagQdChannelContext*, __tagQdPlayBackParam*, QdDataCallback, void*) { return -1; }
    virtual int DownloadStop() { return -1; }

    // Not virtual: a derived method of the same name hides these instead of overriding them, and a
    // call through a base pointer still lands here.
    void SetDeviceBasicInfo(const __tagP2PDeviceBasicInfo* info);
    int GetDeviceBasicInfo(const char*, const char*, __tagP2PDeviceBasicInfo* info);
    int GetP2PType(const char* user, const char* password);

protected:
    // Each callback is stored with the user pointer that goes back to the host unchanged, so both
    // must be set together.
    QdDataCallback m_liveCallback = nullptr;
    void* m_liveUser = nullptr;
    // P2PImplementNew uses this pair for downloads as well as playback.
    QdDataCallback m_playbackCallback = nullptr;
    void* m_playbackUser = nullptr;
    QdEventCallback m_eventCallback = nullptr;
    void* m_eventUser = nullptr;
    // P2PImplementNew writes and reads this pair and m_search under its search mutex.
    QdRecordCallback m_recordCallback = nullptr;
    void* m_recordUser = nullptr;
    // These two records have no initialiser here; the constructor zeroes them.
    __tagQdSearchRecordParam m_search;
    __tagP2PDeviceBasicInfo m_basicInfo;
};

}  // namespace netaccess_p2p
