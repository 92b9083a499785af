// Accessors of the client logic's service locator for the models of the
// device management page, the camera and view trees, the skin and the
// electronic map. Each returns the process-wide object, made on first use.
#pragma once

#include "YqLogicGlobal.h"

class AddedDeviceModel;
class EMapTree;
class NetDeviceModel;
class NetDeviceSearcher;
class SkinMgr;
class SummaryListModel;
class SummaryModel;
class VideoListModel;
class VideoModel;
class ViewGroupListModel;
class ViewGroupModel;

YQLOGIC_EXPORT SummaryModel* yqSummaryModel();
YQLOGIC_EXPORT VideoModel* yqVideoModel();
YQLOGIC_EXPORT ViewGroupModel* yqViewGroupModel();
YQLOGIC_EXPORT SummaryListModel* yqSummaryListModel();
YQLOGIC_EXPORT VideoListModel* yqVideoListModel();
YQLOGIC_EXPORT ViewGroupListModel* yqViewGroupListModel();
YQLOGIC_EXPORT SkinMgr* yqSkinMgr();
YQLOGIC_EXPORT EMapTree* yqEMapTree();
YQLOGIC_EXPORT NetDeviceSearcher* yqNetDeviceSearcher();
YQLOGIC_EXPORT NetDeviceModel* yqNetDeviceModel();
YQLOGIC_EXPORT AddedDeviceModel* yqAddedDeviceModel();
