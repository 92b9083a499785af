// The default device users of usercfig.ini beside the program: the file
// keeps each entry's user name and place, the passwords live in the
// credential store under the file's path and the entry's number. A file
// whose entries still hold clear-text passwords is read as it is; the next
// save moves them into the store and leaves none in the file.
#pragma once

#include "LoginUserInfo.h"

#include <YqManagementGlobal.h>

#include <CredentialStore.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class YQMANAGEMENT_EXPORT DefaultDeviceUsers
{
public:
    static const char* const kFileName;
    // The credential store's service of the passwords.
    static const char* const kCredentialService;
    // A count above this is taken for a damaged file.
    static constexpr int kMaxEntries = 1000;

    enum class SaveResult { Saved, NoStore, FileError };

    // usercfig.ini in the program's folder, or in the folder set in its
    // place.
    static QString filePath();
    // The folder that stands for the program's folder; empty restores it.
    static void setDefaultFolder(const QString& folder);

    // Makes the credential store openStore() gives.
    using StoreProvider = std::function<std::unique_ptr<CredentialStore>()>;
    // A store for the calling thread; every call makes a new one.
    static std::unique_ptr<CredentialStore> openStore();
    // Puts a store in place of the desktop's; an empty provider restores
    // the desktop's. Set it before any probe runs.
    static void setStoreProvider(StoreProvider provider);

    // The entries in file order. A missing file, a missing or damaged
    // count reads as no entries; a missing key as an empty text; a text
    // over 79 bytes is cut at a character boundary. A null store reads
    // only what the file holds.
    static std::vector<__tagLoginUserInfo> read(const QString& path, CredentialStore* store);
    // The entries of filePath() with their passwords from openStore().
    // The desktop's store answers in the calling thread's event loop, so
    // callers read on the GUI thread and hand the list on.
    static std::vector<__tagLoginUserInfo> readDefault();
    // Writes the entries and puts their passwords into the store. Nothing
    // is written when a password is to be kept and the store cannot keep
    // it (NoStore); FileError when the file could not be written.
    static SaveResult save(const QString& path, const std::vector<__tagLoginUserInfo>& users, CredentialStore* store);

    // The store's account of entry `index` (from 0) of the file at path.
    static QString account(const QString& path, int index);
};
