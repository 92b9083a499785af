-- Configuration database of the system: servers, devices, channels, storage,
-- users and rights, schedules, alarms, view layouts, maps and the node tree.
-- Loaded into an empty database by scripts/db and by the test fixture; every
-- statement ends with a semicolon at the end of its line.
--
-- Keys: the column that REPLACE replaces by is the primary key. Tables whose
-- inserts number rows (Id) keep Id AUTO_INCREMENT and unique, so a REPLACE
-- that writes no Id is accepted in strict mode and two rows never share one.
-- Keys compare byte for byte, trailing spaces included (utf8mb4_nopad_bin):
-- every GUID column, and userinfo.UserName and Password (the password column
-- holds a salted hash). Names and other texts keep the letter-case-blind
-- collation that orders them for people.

CREATE TABLE IF NOT EXISTS serverinfo (
  Id INT NOT NULL AUTO_INCREMENT,
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  PrivateAddress VARCHAR(255) NOT NULL DEFAULT '',
  PrivatePort INT DEFAULT 0,
  EnabledPublic INT DEFAULT 0,
  PublicAddress VARCHAR(255) NOT NULL DEFAULT '',
  PublicPort INT DEFAULT 0,
  MaxClient INT DEFAULT 0,
  PRIMARY KEY (Id),
  KEY serverinfo_guid (Guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS device (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  ServerGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Mac VARCHAR(64) NOT NULL DEFAULT '',
  DriverKey VARCHAR(255) NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  IPAddress VARCHAR(255) NOT NULL DEFAULT '',
  HttpPort INT NOT NULL DEFAULT 0,
  FtpPort INT NOT NULL DEFAULT 0,
  DefaultHttpPort INT NOT NULL DEFAULT 0,
  DefaultFtpPort INT NOT NULL DEFAULT 0,
  State INT NOT NULL DEFAULT 0,
  UserName VARCHAR(255) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Password VARCHAR(255) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Com1Driver VARCHAR(255) NOT NULL DEFAULT '',
  Com2Driver VARCHAR(255) NOT NULL DEFAULT '',
  Browsable INT NOT NULL DEFAULT 0,
  VenderType INT NOT NULL DEFAULT 0,
  DeviceType INT NOT NULL DEFAULT 0,
  DriverType INT NOT NULL DEFAULT 0,
  ChannelCount INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY device_id (Id),
  KEY device_address (IPAddress, HttpPort)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS devicedriverinfo (
  Id INT NOT NULL,
  DriverKey VARCHAR(255) NOT NULL DEFAULT '',
  DriverName VARCHAR(255) NOT NULL DEFAULT '',
  DriverType INT NOT NULL DEFAULT 0,
  Source VARCHAR(1024) NOT NULL DEFAULT '',
  PRIMARY KEY (Id),
  KEY devicedriverinfo_key (DriverKey)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS channel (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  Device_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  Num INT NOT NULL DEFAULT 0,
  Type INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY channel_id (Id),
  KEY channel_device (Device_Guid, Num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS channelproperty (
  Channel_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  Hidden INT NOT NULL DEFAULT 0,
  Disabled INT NOT NULL DEFAULT 0,
  Preview INT NOT NULL DEFAULT 0,
  HalfSize INT NOT NULL DEFAULT 0,
  DeviceIndex INT NOT NULL DEFAULT 0,
  DBRepairStrateqy INT NOT NULL DEFAULT 0,
  LiveStreamIndex INT NOT NULL DEFAULT 0,
  LiveStreamSettings INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Channel_Guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS storage (
  Channel_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  DatabasePath VARCHAR(1024) NOT NULL DEFAULT '',
  DatabasePathNonUNC VARCHAR(1024) NOT NULL DEFAULT '',
  ArchivePath VARCHAR(1024) NOT NULL DEFAULT '',
  ArchivePathNonUNC VARCHAR(1024) NOT NULL DEFAULT '',
  DBRepairStrateqy INT NOT NULL DEFAULT 0,
  ArchiveDb INT NOT NULL DEFAULT 0,
  ArchiveWhenDBFull INT NOT NULL DEFAULT 0,
  ArchiveMaxAge INT NOT NULL DEFAULT 0,
  DbSaveMode INT NOT NULL DEFAULT 0,
  EnableDbPreSecs INT NOT NULL DEFAULT 0,
  EnableDbPostSecs INT NOT NULL DEFAULT 0,
  DbPreSecs INT NOT NULL DEFAULT 0,
  DbPostSecs INT NOT NULL DEFAULT 0,
  AdminDbPreSecs INT NOT NULL DEFAULT 0,
  AdminDbPostSecs INT NOT NULL DEFAULT 0,
  DbLimitType INT NOT NULL DEFAULT 0,
  DbLimitCount INT NOT NULL DEFAULT 0,
  SaveOnEvent INT NOT NULL DEFAULT 0,
  SaveOnMotion INT NOT NULL DEFAULT 0,
  SaveStartEvent VARCHAR(255) NOT NULL DEFAULT '',
  SaveStopEvent VARCHAR(255) NOT NULL DEFAULT '',
  SchedulesGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ManualRecordSecs INT NOT NULL DEFAULT 0,
  VideoStreamType INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Channel_Guid),
  UNIQUE KEY storage_id (Id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS archiveInfo (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ArchiveTime VARCHAR(64) NOT NULL DEFAULT '',
  KEY archiveinfo_guid (Guid),
  KEY archiveinfo_time (ArchiveTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS userinfo (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  UserId VARCHAR(255) NOT NULL DEFAULT '',
  AdsPath VARCHAR(1024) NOT NULL DEFAULT '',
  UserName VARCHAR(255) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Password VARCHAR(255) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Type INT NOT NULL DEFAULT 0,
  SId VARCHAR(255) NOT NULL DEFAULT '',
  SamacCountName VARCHAR(255) NOT NULL DEFAULT '',
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Id),
  KEY userinfo_guid (Guid),
  KEY userinfo_name (UserName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS userrights (
  User_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  SharedViews INT NOT NULL DEFAULT 0,
  PrivateViews INT NOT NULL DEFAULT 0,
  ViewLive INT NOT NULL DEFAULT 0,
  ViewBrowse INT NOT NULL DEFAULT 0,
  ViewSetup INT NOT NULL DEFAULT 0,
  ManagementAccess INT NOT NULL DEFAULT 0,
  KEY userrights_user (User_Guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS usercameras (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  User_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Camera_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Access INT NOT NULL DEFAULT 0,
  AviExport INT NOT NULL DEFAULT 0,
  JpegExport INT NOT NULL DEFAULT 0,
  DatabaseExport INT NOT NULL DEFAULT 0,
  VideoLive INT NOT NULL DEFAULT 0,
  VideoBrowse INT NOT NULL DEFAULT 0,
  Ptz INT NOT NULL DEFAULT 0,
  ManagePresets INT NOT NULL DEFAULT 0,
  Outputs INT NOT NULL DEFAULT 0,
  Presets INT NOT NULL DEFAULT 0,
  Events INT NOT NULL DEFAULT 0,
  SmartSearch INT NOT NULL DEFAULT 0,
  Sequences INT NOT NULL DEFAULT 0,
  StartRecording INT NOT NULL DEFAULT 0,
  AudioLive INT NOT NULL DEFAULT 0,
  AudioBrowse INT NOT NULL DEFAULT 0,
  SpeakerLive INT NOT NULL DEFAULT 0,
  SpeakerSpeak INT NOT NULL DEFAULT 0,
  SubscriptionAlarm INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY usercameras_id (Id),
  KEY usercameras_user (User_Guid, Camera_Guid),
  KEY usercameras_camera (Camera_Guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS onlineschedules (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  Schedules MEDIUMTEXT NOT NULL,
  SchedulesType INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY onlineschedules_id (Id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS recordschedules (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  Schedules MEDIUMTEXT NOT NULL,
  SchedulesType INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY recordschedules_id (Id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS speedupschedules (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  Schedules MEDIUMTEXT NOT NULL,
  SchedulesType INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS cameraschedule (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Camera_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  OnlineSchedulingType INT NOT NULL DEFAULT 0,
  OnlineSchedules_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  SpeedupSchedulingType INT NOT NULL DEFAULT 0,
  SpeedupSchedules_Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  KEY cameraschedule_camera (Camera_Guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS alarminfo (
  SN INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DeviceGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ChannelGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  AlarmLevel INT NOT NULL DEFAULT 0,
  AlarmMethod INT NOT NULL DEFAULT 0,
  BeginTime VARCHAR(64) NOT NULL DEFAULT '',
  EndTime VARCHAR(64) NOT NULL DEFAULT '',
  AlarmContent TEXT NOT NULL,
  AlarmSource VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (SN),
  KEY alarminfo_guid (Guid),
  KEY alarminfo_channel (ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, EndTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS viewgroupinfo (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  UserGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ReadOnly INT NOT NULL DEFAULT 0,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  ViewGroupType INT NOT NULL DEFAULT 0,
  LastModifiedTime INT UNSIGNED NOT NULL DEFAULT 0,
  LastModifiedUser VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (Guid),
  KEY viewgroupinfo_user (UserGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS groupinfo (
  GroupGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  ViewGroupInfoGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  ParentGroupGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (GroupGuid),
  UNIQUE KEY groupinfo_id (Id),
  KEY groupinfo_viewgroup (ViewGroupInfoGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS viewinfo (
  ViewGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  GroupGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  ViewLayoutType INT NOT NULL DEFAULT 0,
  ViewScaleType INT NOT NULL DEFAULT 0,
  ShowTime INT NOT NULL DEFAULT 0,
  EnableCarousel INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (ViewGuid),
  UNIQUE KEY viewinfo_id (Id),
  KEY viewinfo_group (GroupGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS viewitem (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  ViewInfoGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  ItemNumber INT NOT NULL DEFAULT 0,
  ViewItemType INT NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY viewitem_id (Id),
  KEY viewitem_view (ViewInfoGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS viewiteminfo (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  ViewItemGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  CameraGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  Url VARCHAR(1024) NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  VideoStreamType INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Guid),
  KEY viewiteminfo_item (ViewItemGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS carousel (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  ItemInfoGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ChannelGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ShowTime INT NOT NULL DEFAULT 0,
  nIndex INT NOT NULL DEFAULT 0,
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  VideoStreamType INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Guid),
  KEY carousel_item (ItemInfoGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mapinfo (
  MapGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  UserGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ParentMapGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  MapType INT NOT NULL DEFAULT 0,
  MapName VARCHAR(255) NOT NULL DEFAULT '',
  Gis_CenterCityName VARCHAR(255) NOT NULL DEFAULT '',
  Gis_Pos_X VARCHAR(64) NOT NULL DEFAULT '',
  Gis_Pos_Y VARCHAR(64) NOT NULL DEFAULT '',
  Gis_Zoom INT NOT NULL DEFAULT 0,
  Customize_Image_Path VARCHAR(1024) NOT NULL DEFAULT '',
  Customize_Image_Size INT NOT NULL DEFAULT 0,
  Customize_Image_Type INT NOT NULL DEFAULT 0,
  LastTime BIGINT UNSIGNED NOT NULL DEFAULT 0,
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (MapGuid),
  UNIQUE KEY mapinfo_id (Id),
  KEY mapinfo_user (UserGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS mapitemparam (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  MapInfoGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  MapItemGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  MapItemType INT NOT NULL DEFAULT 0,
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  Discription VARCHAR(1024) NOT NULL DEFAULT '',
  MapItemPos_X VARCHAR(64) NOT NULL DEFAULT '',
  MapItemPos_Y VARCHAR(64) NOT NULL DEFAULT '',
  Id INT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (Guid),
  UNIQUE KEY mapitemparam_id (Id),
  KEY mapitemparam_map (MapInfoGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS nodeinfo (
  NodeGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  ParentNodeGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ServerGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  NodeName VARCHAR(255) NOT NULL DEFAULT '',
  NodeType INT NOT NULL DEFAULT 0,
  PRIMARY KEY (NodeGuid),
  KEY nodeinfo_parent (ParentNodeGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS nodeelement (
  Guid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL,
  UserGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  NodeGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DeviceGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  ChannelGuid VARCHAR(64) COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  DisplayName VARCHAR(255) NOT NULL DEFAULT '',
  StreamType INT NOT NULL DEFAULT 0,
  DeviceType INT NOT NULL DEFAULT 0,
  VenderType INT NOT NULL DEFAULT 0,
  PRIMARY KEY (Guid),
  KEY nodeelement_node (NodeGuid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The built-in record profile "ALWAYS": every day from 00:00 to 24:00. Its
-- type is 1, not the 3 of a profile made by a user, so it is shown read-only.
INSERT IGNORE INTO recordschedules (Guid, Name, Schedules, SchedulesType, Id) VALUES ('00000000-0000-0000-0000-000000000001', 'ALWAYS', '(0,2016)', 1, 1);
