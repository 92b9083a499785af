// The accessors the library's models call, for test programs built before
// the service locator takes them over: each hands out one object.
#include "SkinMgr.h"
#include "VideoListModel.h"
#include "VideoModel.h"
#include "YqLogic.h"

SkinMgr* yqSkinMgr()
{
    static SkinMgr* skin = new SkinMgr();
    return skin;
}

VideoModel* yqVideoModel()
{
    static VideoModel* model = new VideoModel();
    return model;
}

VideoListModel* yqVideoListModel()
{
    static VideoListModel* model = new VideoListModel();
    return model;
}
