/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: 127.0.0.1    Database: surveillancesystem
-- ------------------------------------------------------
-- Server version	10.11.19-MariaDB-0+deb12u1

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;

--
-- Table structure for table `alarminfo`
--

DROP TABLE IF EXISTS `alarminfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `alarminfo` (
  `SN` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DeviceGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ChannelGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `AlarmLevel` int(11) NOT NULL DEFAULT 0,
  `AlarmMethod` int(11) NOT NULL DEFAULT 0,
  `BeginTime` varchar(64) NOT NULL DEFAULT '',
  `EndTime` varchar(64) NOT NULL DEFAULT '',
  `AlarmContent` text NOT NULL,
  `AlarmSource` varchar(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`SN`),
  KEY `alarminfo_guid` (`Guid`),
  KEY `alarminfo_channel` (`ChannelGuid`,`AlarmLevel`,`AlarmMethod`,`BeginTime`,`EndTime`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `alarminfo`
--

LOCK TABLES `alarminfo` WRITE;
/*!40000 ALTER TABLE `alarminfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `alarminfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `archiveInfo`
--

DROP TABLE IF EXISTS `archiveInfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `archiveInfo` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ArchiveTime` varchar(64) NOT NULL DEFAULT '',
  KEY `archiveinfo_guid` (`Guid`),
  KEY `archiveinfo_time` (`ArchiveTime`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `archiveInfo`
--

LOCK TABLES `archiveInfo` WRITE;
/*!40000 ALTER TABLE `archiveInfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `archiveInfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `cameraschedule`
--

DROP TABLE IF EXISTS `cameraschedule`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `cameraschedule` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Camera_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `OnlineSchedulingType` int(11) NOT NULL DEFAULT 0,
  `OnlineSchedules_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `SpeedupSchedulingType` int(11) NOT NULL DEFAULT 0,
  `SpeedupSchedules_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  KEY `cameraschedule_camera` (`Camera_Guid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `cameraschedule`
--

LOCK TABLES `cameraschedule` WRITE;
/*!40000 ALTER TABLE `cameraschedule` DISABLE KEYS */;
/*!40000 ALTER TABLE `cameraschedule` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `carousel`
--

DROP TABLE IF EXISTS `carousel`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `carousel` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `ItemInfoGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ChannelGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ShowTime` int(11) NOT NULL DEFAULT 0,
  `nIndex` int(11) NOT NULL DEFAULT 0,
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `VideoStreamType` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Guid`),
  KEY `carousel_item` (`ItemInfoGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `carousel`
--

LOCK TABLES `carousel` WRITE;
/*!40000 ALTER TABLE `carousel` DISABLE KEYS */;
/*!40000 ALTER TABLE `carousel` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `channel`
--

DROP TABLE IF EXISTS `channel`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `channel` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `Device_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `Num` int(11) NOT NULL DEFAULT 0,
  `Type` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `channel_id` (`Id`),
  KEY `channel_device` (`Device_Guid`,`Num`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `channel`
--

LOCK TABLES `channel` WRITE;
/*!40000 ALTER TABLE `channel` DISABLE KEYS */;
/*!40000 ALTER TABLE `channel` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `channelproperty`
--

DROP TABLE IF EXISTS `channelproperty`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `channelproperty` (
  `Channel_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `Hidden` int(11) NOT NULL DEFAULT 0,
  `Disabled` int(11) NOT NULL DEFAULT 0,
  `Preview` int(11) NOT NULL DEFAULT 0,
  `HalfSize` int(11) NOT NULL DEFAULT 0,
  `DeviceIndex` int(11) NOT NULL DEFAULT 0,
  `DBRepairStrateqy` int(11) NOT NULL DEFAULT 0,
  `LiveStreamIndex` int(11) NOT NULL DEFAULT 0,
  `LiveStreamSettings` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Channel_Guid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `channelproperty`
--

LOCK TABLES `channelproperty` WRITE;
/*!40000 ALTER TABLE `channelproperty` DISABLE KEYS */;
/*!40000 ALTER TABLE `channelproperty` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `device`
--

DROP TABLE IF EXISTS `device`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `device` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `ServerGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Mac` varchar(64) NOT NULL DEFAULT '',
  `DriverKey` varchar(255) NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `IPAddress` varchar(255) NOT NULL DEFAULT '',
  `HttpPort` int(11) NOT NULL DEFAULT 0,
  `FtpPort` int(11) NOT NULL DEFAULT 0,
  `DefaultHttpPort` int(11) NOT NULL DEFAULT 0,
  `DefaultFtpPort` int(11) NOT NULL DEFAULT 0,
  `State` int(11) NOT NULL DEFAULT 0,
  `UserName` varchar(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Password` varchar(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Com1Driver` varchar(255) NOT NULL DEFAULT '',
  `Com2Driver` varchar(255) NOT NULL DEFAULT '',
  `Browsable` int(11) NOT NULL DEFAULT 0,
  `VenderType` int(11) NOT NULL DEFAULT 0,
  `DeviceType` int(11) NOT NULL DEFAULT 0,
  `DriverType` int(11) NOT NULL DEFAULT 0,
  `ChannelCount` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `device_id` (`Id`),
  KEY `device_address` (`IPAddress`,`HttpPort`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `device`
--

LOCK TABLES `device` WRITE;
/*!40000 ALTER TABLE `device` DISABLE KEYS */;
/*!40000 ALTER TABLE `device` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `devicedriverinfo`
--

DROP TABLE IF EXISTS `devicedriverinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `devicedriverinfo` (
  `Id` int(11) NOT NULL,
  `DriverKey` varchar(255) NOT NULL DEFAULT '',
  `DriverName` varchar(255) NOT NULL DEFAULT '',
  `DriverType` int(11) NOT NULL DEFAULT 0,
  `Source` varchar(1024) NOT NULL DEFAULT '',
  PRIMARY KEY (`Id`),
  KEY `devicedriverinfo_key` (`DriverKey`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `devicedriverinfo`
--

LOCK TABLES `devicedriverinfo` WRITE;
/*!40000 ALTER TABLE `devicedriverinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `devicedriverinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `groupinfo`
--

DROP TABLE IF EXISTS `groupinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `groupinfo` (
  `GroupGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `ViewGroupInfoGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `ParentGroupGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`GroupGuid`),
  UNIQUE KEY `groupinfo_id` (`Id`),
  KEY `groupinfo_viewgroup` (`ViewGroupInfoGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `groupinfo`
--

LOCK TABLES `groupinfo` WRITE;
/*!40000 ALTER TABLE `groupinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `groupinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `mapinfo`
--

DROP TABLE IF EXISTS `mapinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `mapinfo` (
  `MapGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `UserGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ParentMapGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `MapType` int(11) NOT NULL DEFAULT 0,
  `MapName` varchar(255) NOT NULL DEFAULT '',
  `Gis_CenterCityName` varchar(255) NOT NULL DEFAULT '',
  `Gis_Pos_X` varchar(64) NOT NULL DEFAULT '',
  `Gis_Pos_Y` varchar(64) NOT NULL DEFAULT '',
  `Gis_Zoom` int(11) NOT NULL DEFAULT 0,
  `Customize_Image_Path` varchar(1024) NOT NULL DEFAULT '',
  `Customize_Image_Size` int(11) NOT NULL DEFAULT 0,
  `Customize_Image_Type` int(11) NOT NULL DEFAULT 0,
  `LastTime` bigint(20) unsigned NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`MapGuid`),
  UNIQUE KEY `mapinfo_id` (`Id`),
  KEY `mapinfo_user` (`UserGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `mapinfo`
--

LOCK TABLES `mapinfo` WRITE;
/*!40000 ALTER TABLE `mapinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `mapinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `mapitemparam`
--

DROP TABLE IF EXISTS `mapitemparam`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `mapitemparam` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `MapInfoGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `MapItemGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `MapItemType` int(11) NOT NULL DEFAULT 0,
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `Discription` varchar(1024) NOT NULL DEFAULT '',
  `MapItemPos_X` varchar(64) NOT NULL DEFAULT '',
  `MapItemPos_Y` varchar(64) NOT NULL DEFAULT '',
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `mapitemparam_id` (`Id`),
  KEY `mapitemparam_map` (`MapInfoGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `mapitemparam`
--

LOCK TABLES `mapitemparam` WRITE;
/*!40000 ALTER TABLE `mapitemparam` DISABLE KEYS */;
/*!40000 ALTER TABLE `mapitemparam` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `nodeelement`
--

DROP TABLE IF EXISTS `nodeelement`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `nodeelement` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `UserGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `NodeGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DeviceGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ChannelGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `StreamType` int(11) NOT NULL DEFAULT 0,
  `DeviceType` int(11) NOT NULL DEFAULT 0,
  `VenderType` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Guid`),
  KEY `nodeelement_node` (`NodeGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `nodeelement`
--

LOCK TABLES `nodeelement` WRITE;
/*!40000 ALTER TABLE `nodeelement` DISABLE KEYS */;
/*!40000 ALTER TABLE `nodeelement` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `nodeinfo`
--

DROP TABLE IF EXISTS `nodeinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `nodeinfo` (
  `NodeGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `ParentNodeGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ServerGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `NodeName` varchar(255) NOT NULL DEFAULT '',
  `NodeType` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`NodeGuid`),
  KEY `nodeinfo_parent` (`ParentNodeGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `nodeinfo`
--

LOCK TABLES `nodeinfo` WRITE;
/*!40000 ALTER TABLE `nodeinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `nodeinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `onlineschedules`
--

DROP TABLE IF EXISTS `onlineschedules`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `onlineschedules` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `Name` varchar(255) NOT NULL DEFAULT '',
  `Schedules` mediumtext NOT NULL,
  `SchedulesType` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `onlineschedules_id` (`Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `onlineschedules`
--

LOCK TABLES `onlineschedules` WRITE;
/*!40000 ALTER TABLE `onlineschedules` DISABLE KEYS */;
/*!40000 ALTER TABLE `onlineschedules` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `recordschedules`
--

DROP TABLE IF EXISTS `recordschedules`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `recordschedules` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `Name` varchar(255) NOT NULL DEFAULT '',
  `Schedules` mediumtext NOT NULL,
  `SchedulesType` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `recordschedules_id` (`Id`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `recordschedules`
--

LOCK TABLES `recordschedules` WRITE;
/*!40000 ALTER TABLE `recordschedules` DISABLE KEYS */;
INSERT INTO `recordschedules` VALUES
('00000000-0000-0000-0000-000000000001','ALWAYS','(0,2016)',1,1);
/*!40000 ALTER TABLE `recordschedules` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `serverinfo`
--

DROP TABLE IF EXISTS `serverinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `serverinfo` (
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `PrivateAddress` varchar(255) NOT NULL DEFAULT '',
  `PrivatePort` int(11) DEFAULT 0,
  `EnabledPublic` int(11) DEFAULT 0,
  `PublicAddress` varchar(255) NOT NULL DEFAULT '',
  `PublicPort` int(11) DEFAULT 0,
  `MaxClient` int(11) DEFAULT 0,
  PRIMARY KEY (`Id`),
  KEY `serverinfo_guid` (`Guid`)
) ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `serverinfo`
--

LOCK TABLES `serverinfo` WRITE;
/*!40000 ALTER TABLE `serverinfo` DISABLE KEYS */;
INSERT INTO `serverinfo` VALUES
(1,'s-1','Main','127.0.0.1',6858,0,'',0,64),
(2,'s-2','Ma\'in\\x','127.0.0.1',6858,0,'',0,64);
/*!40000 ALTER TABLE `serverinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `speedupschedules`
--

DROP TABLE IF EXISTS `speedupschedules`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `speedupschedules` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `Name` varchar(255) NOT NULL DEFAULT '',
  `Schedules` mediumtext NOT NULL,
  `SchedulesType` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Guid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `speedupschedules`
--

LOCK TABLES `speedupschedules` WRITE;
/*!40000 ALTER TABLE `speedupschedules` DISABLE KEYS */;
/*!40000 ALTER TABLE `speedupschedules` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `storage`
--

DROP TABLE IF EXISTS `storage`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `storage` (
  `Channel_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `DatabasePath` varchar(1024) NOT NULL DEFAULT '',
  `DatabasePathNonUNC` varchar(1024) NOT NULL DEFAULT '',
  `ArchivePath` varchar(1024) NOT NULL DEFAULT '',
  `ArchivePathNonUNC` varchar(1024) NOT NULL DEFAULT '',
  `DBRepairStrateqy` int(11) NOT NULL DEFAULT 0,
  `ArchiveDb` int(11) NOT NULL DEFAULT 0,
  `ArchiveWhenDBFull` int(11) NOT NULL DEFAULT 0,
  `ArchiveMaxAge` int(11) NOT NULL DEFAULT 0,
  `DbSaveMode` int(11) NOT NULL DEFAULT 0,
  `EnableDbPreSecs` int(11) NOT NULL DEFAULT 0,
  `EnableDbPostSecs` int(11) NOT NULL DEFAULT 0,
  `DbPreSecs` int(11) NOT NULL DEFAULT 0,
  `DbPostSecs` int(11) NOT NULL DEFAULT 0,
  `AdminDbPreSecs` int(11) NOT NULL DEFAULT 0,
  `AdminDbPostSecs` int(11) NOT NULL DEFAULT 0,
  `DbLimitType` int(11) NOT NULL DEFAULT 0,
  `DbLimitCount` int(11) NOT NULL DEFAULT 0,
  `SaveOnEvent` int(11) NOT NULL DEFAULT 0,
  `SaveOnMotion` int(11) NOT NULL DEFAULT 0,
  `SaveStartEvent` varchar(255) NOT NULL DEFAULT '',
  `SaveStopEvent` varchar(255) NOT NULL DEFAULT '',
  `SchedulesGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ManualRecordSecs` int(11) NOT NULL DEFAULT 0,
  `VideoStreamType` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Channel_Guid`),
  UNIQUE KEY `storage_id` (`Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `storage`
--

LOCK TABLES `storage` WRITE;
/*!40000 ALTER TABLE `storage` DISABLE KEYS */;
/*!40000 ALTER TABLE `storage` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `usercameras`
--

DROP TABLE IF EXISTS `usercameras`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `usercameras` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `User_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Camera_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Access` int(11) NOT NULL DEFAULT 0,
  `AviExport` int(11) NOT NULL DEFAULT 0,
  `JpegExport` int(11) NOT NULL DEFAULT 0,
  `DatabaseExport` int(11) NOT NULL DEFAULT 0,
  `VideoLive` int(11) NOT NULL DEFAULT 0,
  `VideoBrowse` int(11) NOT NULL DEFAULT 0,
  `Ptz` int(11) NOT NULL DEFAULT 0,
  `ManagePresets` int(11) NOT NULL DEFAULT 0,
  `Outputs` int(11) NOT NULL DEFAULT 0,
  `Presets` int(11) NOT NULL DEFAULT 0,
  `Events` int(11) NOT NULL DEFAULT 0,
  `SmartSearch` int(11) NOT NULL DEFAULT 0,
  `Sequences` int(11) NOT NULL DEFAULT 0,
  `StartRecording` int(11) NOT NULL DEFAULT 0,
  `AudioLive` int(11) NOT NULL DEFAULT 0,
  `AudioBrowse` int(11) NOT NULL DEFAULT 0,
  `SpeakerLive` int(11) NOT NULL DEFAULT 0,
  `SpeakerSpeak` int(11) NOT NULL DEFAULT 0,
  `SubscriptionAlarm` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `usercameras_id` (`Id`),
  KEY `usercameras_user` (`User_Guid`,`Camera_Guid`),
  KEY `usercameras_camera` (`Camera_Guid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `usercameras`
--

LOCK TABLES `usercameras` WRITE;
/*!40000 ALTER TABLE `usercameras` DISABLE KEYS */;
/*!40000 ALTER TABLE `usercameras` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `userinfo`
--

DROP TABLE IF EXISTS `userinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `userinfo` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `UserId` varchar(255) NOT NULL DEFAULT '',
  `AdsPath` varchar(1024) NOT NULL DEFAULT '',
  `UserName` varchar(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Password` varchar(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Type` int(11) NOT NULL DEFAULT 0,
  `SId` varchar(255) NOT NULL DEFAULT '',
  `SamacCountName` varchar(255) NOT NULL DEFAULT '',
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Id`),
  KEY `userinfo_guid` (`Guid`),
  KEY `userinfo_name` (`UserName`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `userinfo`
--

LOCK TABLES `userinfo` WRITE;
/*!40000 ALTER TABLE `userinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `userinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `userrights`
--

DROP TABLE IF EXISTS `userrights`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `userrights` (
  `User_Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `SharedViews` int(11) NOT NULL DEFAULT 0,
  `PrivateViews` int(11) NOT NULL DEFAULT 0,
  `ViewLive` int(11) NOT NULL DEFAULT 0,
  `ViewBrowse` int(11) NOT NULL DEFAULT 0,
  `ViewSetup` int(11) NOT NULL DEFAULT 0,
  `ManagementAccess` int(11) NOT NULL DEFAULT 0,
  KEY `userrights_user` (`User_Guid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `userrights`
--

LOCK TABLES `userrights` WRITE;
/*!40000 ALTER TABLE `userrights` DISABLE KEYS */;
/*!40000 ALTER TABLE `userrights` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `viewgroupinfo`
--

DROP TABLE IF EXISTS `viewgroupinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `viewgroupinfo` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `UserGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `ReadOnly` int(11) NOT NULL DEFAULT 0,
  `Name` varchar(255) NOT NULL DEFAULT '',
  `ViewGroupType` int(11) NOT NULL DEFAULT 0,
  `LastModifiedTime` int(10) unsigned NOT NULL DEFAULT 0,
  `LastModifiedUser` varchar(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`Guid`),
  KEY `viewgroupinfo_user` (`UserGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `viewgroupinfo`
--

LOCK TABLES `viewgroupinfo` WRITE;
/*!40000 ALTER TABLE `viewgroupinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `viewgroupinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `viewinfo`
--

DROP TABLE IF EXISTS `viewinfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `viewinfo` (
  `ViewGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `GroupGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `ViewLayoutType` int(11) NOT NULL DEFAULT 0,
  `ViewScaleType` int(11) NOT NULL DEFAULT 0,
  `ShowTime` int(11) NOT NULL DEFAULT 0,
  `EnableCarousel` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`ViewGuid`),
  UNIQUE KEY `viewinfo_id` (`Id`),
  KEY `viewinfo_group` (`GroupGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `viewinfo`
--

LOCK TABLES `viewinfo` WRITE;
/*!40000 ALTER TABLE `viewinfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `viewinfo` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `viewitem`
--

DROP TABLE IF EXISTS `viewitem`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `viewitem` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `ViewInfoGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `ItemNumber` int(11) NOT NULL DEFAULT 0,
  `ViewItemType` int(11) NOT NULL DEFAULT 0,
  `Id` int(11) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`Guid`),
  UNIQUE KEY `viewitem_id` (`Id`),
  KEY `viewitem_view` (`ViewInfoGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `viewitem`
--

LOCK TABLES `viewitem` WRITE;
/*!40000 ALTER TABLE `viewitem` DISABLE KEYS */;
/*!40000 ALTER TABLE `viewitem` ENABLE KEYS */;
UNLOCK TABLES;

--
-- Table structure for table `viewiteminfo`
--

DROP TABLE IF EXISTS `viewiteminfo`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `viewiteminfo` (
  `Guid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL,
  `ViewItemGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `CameraGuid` varchar(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin NOT NULL DEFAULT '',
  `Url` varchar(1024) NOT NULL DEFAULT '',
  `DisplayName` varchar(255) NOT NULL DEFAULT '',
  `VideoStreamType` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Guid`),
  KEY `viewiteminfo_item` (`ViewItemGuid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `viewiteminfo`
--

LOCK TABLES `viewiteminfo` WRITE;
/*!40000 ALTER TABLE `viewiteminfo` DISABLE KEYS */;
/*!40000 ALTER TABLE `viewiteminfo` ENABLE KEYS */;
UNLOCK TABLES;
/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;

/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;
/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;

-- Dump completed on 2026-12-17  1:13:44
