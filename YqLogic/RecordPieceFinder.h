// Chooses a recorded piece around a second in a list of pieces in ascending
// time: the one containing it, the one before or after it, the first or the
// last. Shared by the record managers of both clients.
#pragma once

#include "QdRecordElementParam.h"
#include "YqLogicGlobal.h"

#include <vector>

class YQLOGIC_EXPORT RecordPieceFinder
{
public:
    enum Choice {
        Containing = 0,
        Previous = 1,
        Next = 2,
        First = 3,
        Last = 4,
    };

    // Null for an empty list or t = 0; for Containing also when t lies in
    // no piece.
    static QdRecordElementParam* find(std::vector<QdRecordElementParam>& list, unsigned int t, Choice choice);
};
