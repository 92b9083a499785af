// Names from outside (channel names from the server, device data) made into
// one plain file-name component: separators, NUL and other control
// characters become "_", "." and ".." are no names, and the result is cut to
// 255 bytes of UTF-8 at a character boundary, the longest name a Linux file
// system takes.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

class YQLOGIC_EXPORT SafeFileName
{
public:
    static constexpr int kMaxComponentBytes = 255;

    // An empty name stays empty: the caller picks its own stand-in.
    static QString component(const QString& name);
};
