/*
 * Defines the constructor, which only passes on its parent, and the destructor.
 */
#include "AlarmMgr.h"

AlarmMgr::AlarmMgr(QObject* parent) : QObject(parent)
{
}

AlarmMgr::~AlarmMgr() = default;
