// A library beside this one that only some pages use (the web engine's
// views), loaded through the plug-in manager the first time one of its
// entry points is asked for, so that the program's start does not map it
// and what it links. Once loaded it stays for the rest of the process:
// widgets and meta-objects made by its code must stay valid. GUI thread
// only.
#pragma once

#include "YqPlayViewGlobal.h"

#include <memory>
#include <string>

struct JW_PLUGIN_MANAGER;

class YQPLAYVIEW_EXPORT OnDemandModule
{
public:
    // The file name of the library in the folder of this library.
    explicit OnDemandModule(std::string fileName);
    ~OnDemandModule();
    OnDemandModule(const OnDemandModule&) = delete;
    OnDemandModule& operator=(const OnDemandModule&) = delete;

    // The entry point's address, loading the library on the first call;
    // null when the library cannot be loaded (tried once, logged) or lacks
    // the entry.
    void* entry(const char* name);

private:
    struct ManagerFree {
        void operator()(JW_PLUGIN_MANAGER* manager) const;
    };

    bool load();

    std::string m_fileName;
    std::unique_ptr<JW_PLUGIN_MANAGER, ManagerFree> m_manager;
    bool m_tried = false;
};
