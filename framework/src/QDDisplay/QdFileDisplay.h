// A display of a recorded file that the player reads itself.
#pragma once

#include "QDDisplay.h"

class QdFileDisplay : public QDDisplay {
public:
    int OpenCodec(__tagQdCodecContext* codec) override;
    int StartPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window) override;
    int InputData(__tagQdDataParam* data) override;
    int StopPlay(__tagQdCodecContext* codec, __tagQdWindowContext* window) override;
    int CloseCodec() override;
};
