// The types that travel through the client logic's queued signals. They are
// registered with the meta-type system by YqLogic::init and, for the event
// hand-off, by every QdEventHelper.
#pragma once

#include <yq/YqTypes.h>

#include <qd/QdRecords.h>

#include <QMetaType>

Q_DECLARE_METATYPE(YQ::TabType)
Q_DECLARE_METATYPE(YQ::StateType)
Q_DECLARE_METATYPE(YQ::PlayControlType)
Q_DECLARE_METATYPE(QD_EVENT_INFO*)
Q_DECLARE_METATYPE(QD_DEVICE_NET_PARAM*)
Q_DECLARE_METATYPE(QD_RECORD_ELEMENT_PARAM*)
