// Where the login dialog keeps its records: the folder of login.db, the
// native settings store, the folder of params.ini and the credential store.
// The defaults are the program's own; tests point them at scratch places.
#pragma once

#include "LoginRecordFile.h"

#include <QString>

class CredentialStore;

struct LoginPlaces {
    QString dataFolder = LoginRecordFile::defaultFolder();
    // Empty: the platform's native store of the application.
    QString nativeSettingsFile;
    // Empty: params.ini beside the program.
    QString paramsFolder;
    // Not owned; null: the desktop session's store.
    CredentialStore* credentials = nullptr;
};
