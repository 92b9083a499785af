// The actions the tile's context menu and compact tool bar report to the
// tile, as the plain int both bars' signals carry.
#pragma once

enum VideoWndActionType {
    IndependentPlayAction = 1,
    UserStopAction = 2,
    SnapshotAction = 4,
    LocalRecordAction = 5,
    SpeakerAction = 6,
    MicrophoneAction = 7,
    MainStreamAction = 9,
    SubStreamAction = 10,
    ThirdStreamAction = 11,
    DigitalZoomAction = 12,
    FisheyeAction = 13,
    SingleExpansionAction = 14,
    DoubleExpansionAction = 15,
    FourExpansionAction = 16,
    PanoramicSingleExpansionAction = 17,
    WallMountedAction = 20,
    NextFrameAction = 23,
    ForwardAction = 24,
};
