// The client's own settings file, params.ini beside the program: the general
// options of the options page and the few values the login, the main window
// and the live view keep between runs. Every access opens the file anew
// through a Qt INI settings object and closes it again, so several libraries
// may read and write it without caching anything. A missing or unreadable
// file, lines the INI reader cannot take and values of the wrong kind read
// as defaults; a failed write goes unreported.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

class YQLOGIC_EXPORT ClientParams
{
public:
    // params.ini in the application directory, or in the folder a test
    // put in its place.
    ClientParams();
    // params.ini in the given folder (a test's own).
    explicit ClientParams(const QString& folder);

    QString filePath() const;

    bool rememberPassword() const;
    void setRememberPassword(bool on) const;
    bool autoLogin() const;
    void setAutoLogin(bool on) const;

    // Empty when absent or not in a locale-name form such as "en_US",
    // "zh_CN" or "de": the code becomes part of a file path.
    QString languageCode() const;
    void setLanguageCode(const QString& code) const;

    // Default: the home folder with "/Picture", "/Export" or "/Record"
    // appended, computed at each read; nothing is created on disk.
    QString snapshotFolder() const;
    void setSnapshotFolder(const QString& folder) const;
    QString exportFolder() const;
    void setExportFolder(const QString& folder) const;
    QString localRecordFolder() const;
    void setLocalRecordFolder(const QString& folder) const;

    bool autoSwitchBitStream() const;
    void setAutoSwitchBitStream(bool on) const;
    bool connectDeviceDirectly() const;
    void setConnectDeviceDirectly(bool on) const;

    bool showGuide() const;
    void setShowGuide(bool on) const;
    QString lastViewNodeGuid() const;
    void setLastViewNodeGuid(const QString& guid) const;
    bool viewCarouseling() const;
    void setViewCarouseling(bool on) const;

    // The GIS page's map tiles: a URL template with {z}, {x} and {y}, or a
    // folder of z/x/y.png tiles; empty by default (no tiles).
    QString gisTileUrl() const;
    QString gisTileFolder() const;

    // The cloud service's web host that a P2P device added by hand is
    // recorded with; default kDefaultP2pWebHost.
    QString p2pWebHost() const;
    static const char* const kDefaultP2pWebHost;

    // How long a live tile waits before it connects again after its stream
    // was lost (normal/tileReconnectMs, 1 to 3600000); tests shorten it.
    int tileReconnectMs() const;
    static const int kDefaultTileReconnectMs = 20000;

    static bool isLocaleName(const QString& code);
    // In-process tests: the folder that stands for the application
    // directory; empty restores it.
    static void setDefaultFolder(const QString& folder);

private:
    bool readBool(const char* key, bool fallback) const;
    QString readText(const char* key, const QString& fallback) const;
    void write(const char* key, const QString& value) const;
    void writeBool(const char* key, bool value) const;

    QString _path;
};
