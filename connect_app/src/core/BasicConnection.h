// The base of the media connections, so that a stream holds and deletes any
// kind through it.
#pragma once

#include "BasicObject.h"

class BasicConnection : public BasicObject {
public:
    ~BasicConnection() override = default;
};
