-- Who may do what in the configuration database, enforced by the database
-- itself. Loaded after schema.sql into the same database, by an account that
-- may create users and grant on the database (scripts/db's server owner,
-- the test fixture's administrator): every function, view, procedure and
-- trigger below runs with that account's rights (SQL SECURITY DEFINER), and
-- setup_roles() at the end gives the roles their privileges.
--
-- Statements made of text (account and grant statements name their account
-- or database) quote every text in them (QUOTE, quote_name), and no
-- procedure runs a text its caller gives.
--
-- Accounts, for a database D:
--   D_prelogin       the account of database.ini beside the client: the
--                    servers, the number of users, and the first
--                    administrator of an empty system; nothing secret.
--   D.<user GUID>    a user's own account, made by account_login() when the
--                    server host has verified the user's password, with the
--                    role of the user's type as its default role:
--   D_superuser      type 1: everything the pages offer, export and import;
--   D_administrator  type 2: devices, channels, storage, schedules, maps,
--                    Operators and rights he holds himself;
--   D_operator       type 5: reads without secrets, views, his own maps and
--                    his own password.
-- Any other account that reaches the tables (the server host's, a site
-- administrator's) is trusted: the rules below restrict only the two kinds
-- above. Row rules live in procedures (users) and triggers (camera rights,
-- maps, the pre-login's writes), so a hand-made statement meets them too.
--
-- Statements end with a line ending in ";;" (DELIMITER), as the mariadb
-- tool reads them.

DELIMITER ;;

CREATE OR REPLACE FUNCTION quote_name(p_name VARCHAR(255)) RETURNS VARCHAR(520)
  DETERMINISTIC NO SQL
  RETURN CONCAT('`', REPLACE(p_name, '`', '``'), '`');;

-- The account names of this database: users are D.<GUID>, roles D_<role>.
CREATE OR REPLACE FUNCTION account_of(p_guid VARCHAR(64)) RETURNS VARCHAR(160)
  DETERMINISTIC NO SQL
  RETURN CONCAT(DATABASE(), '.', p_guid);;

CREATE OR REPLACE FUNCTION role_of(p_kind VARCHAR(32)) RETURNS VARCHAR(128)
  DETERMINISTIC NO SQL
  RETURN CONCAT(DATABASE(), '_', p_kind);;

CREATE OR REPLACE FUNCTION role_of_type(p_type INT) RETURNS VARCHAR(128)
  DETERMINISTIC NO SQL
  RETURN CASE p_type WHEN 1 THEN role_of('superuser') WHEN 2 THEN role_of('administrator')
                        WHEN 5 THEN role_of('operator') ELSE NULL END;;

-- The user name of the session's account (the part before the last "@" of
-- SESSION_USER(): inside these objects CURRENT_USER() is their definer).
CREATE OR REPLACE FUNCTION caller_name() RETURNS VARCHAR(255)
  NOT DETERMINISTIC NO SQL SQL SECURITY DEFINER
  RETURN LEFT(SESSION_USER(), CHAR_LENGTH(SESSION_USER()) - CHAR_LENGTH(SUBSTRING_INDEX(SESSION_USER(), '@', -1)) - 1);;

-- The GUID of the user whose own account the session uses, or NULL.
CREATE OR REPLACE FUNCTION caller_guid() RETURNS VARCHAR(128)
  NOT DETERMINISTIC NO SQL SQL SECURITY DEFINER
BEGIN
  DECLARE v_prefix VARCHAR(70) DEFAULT CONCAT(DATABASE(), '.');
  DECLARE v_name VARCHAR(255) DEFAULT caller_name();
  IF LEFT(v_name, CHAR_LENGTH(v_prefix)) = v_prefix AND CHAR_LENGTH(v_name) > CHAR_LENGTH(v_prefix) THEN
    RETURN SUBSTRING(v_name, CHAR_LENGTH(v_prefix) + 1);
  END IF;
  RETURN NULL;
END;;

-- What the session may do: the user type of its user (1, 2, 5, or another
-- stored type), -1 for a user account whose user is gone, -2 for a
-- pre-login account, 0 for a trusted one.
CREATE OR REPLACE FUNCTION caller_type() RETURNS INT
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_guid VARCHAR(128) DEFAULT caller_guid();
  DECLARE v_type INT DEFAULT NULL;
  IF v_guid IS NOT NULL THEN
    SELECT Type INTO v_type FROM userinfo WHERE Guid = v_guid ORDER BY Id LIMIT 1;
    RETURN IFNULL(v_type, -1);
  END IF;
  -- The roles' maker holds them too, with the admin option.
  IF EXISTS (SELECT 1 FROM mysql.roles_mapping
             WHERE User = caller_name() AND Role = role_of('prelogin') AND Admin_option = 'N') THEN
    RETURN -2;
  END IF;
  RETURN 0;
END;;

CREATE OR REPLACE PROCEDURE refuse(p_what VARCHAR(128))
  NO SQL SQL SECURITY DEFINER
BEGIN
  DECLARE v_text VARCHAR(160) DEFAULT CONCAT('not allowed: ', p_what);
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_text;
END;;

-- The six user-level rights as bits, in the order of their columns.
CREATE OR REPLACE FUNCTION user_rights_of(p_guid VARCHAR(64)) RETURNS INT
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_bits INT DEFAULT 0;
  SELECT (SharedViews <> 0) | (PrivateViews <> 0) << 1 | (ViewLive <> 0) << 2 | (ViewBrowse <> 0) << 3
       | (ViewSetup <> 0) << 4 | (ManagementAccess <> 0) << 5
    INTO v_bits FROM userrights WHERE User_Guid = p_guid LIMIT 1;
  RETURN IFNULL(v_bits, 0);
END;;

-- The 19 camera rights of a usercameras row as bits, in column order.
CREATE OR REPLACE FUNCTION camera_bits(a INT, b INT, c INT, d INT, e INT, f INT, g INT, h INT, i INT, j INT,
                                       k INT, l INT, m INT, n INT, o INT, p INT, q INT, r INT, s INT) RETURNS INT
  DETERMINISTIC NO SQL
  RETURN (a <> 0) | (b <> 0) << 1 | (c <> 0) << 2 | (d <> 0) << 3 | (e <> 0) << 4 | (f <> 0) << 5 | (g <> 0) << 6
       | (h <> 0) << 7 | (i <> 0) << 8 | (j <> 0) << 9 | (k <> 0) << 10 | (l <> 0) << 11 | (m <> 0) << 12
       | (n <> 0) << 13 | (o <> 0) << 14 | (p <> 0) << 15 | (q <> 0) << 16 | (r <> 0) << 17 | (s <> 0) << 18;;

-- The camera rights a user holds on a camera: none without Access, as the
-- server counts them.
CREATE OR REPLACE FUNCTION camera_rights_of(p_user VARCHAR(64), p_camera VARCHAR(64)) RETURNS INT
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_bits INT DEFAULT 0;
  SELECT camera_bits(Access, AviExport, JpegExport, DatabaseExport, VideoLive, VideoBrowse, Ptz, ManagePresets,
                     Outputs, Presets, Events, SmartSearch, Sequences, StartRecording, AudioLive, AudioBrowse,
                     SpeakerLive, SpeakerSpeak, SubscriptionAlarm)
    INTO v_bits FROM usercameras
    WHERE User_Guid = p_user AND Camera_Guid = p_camera AND Access <> 0 ORDER BY Id LIMIT 1;
  RETURN IFNULL(v_bits, 0);
END;;

-- Whether the session may read the password of a device: trusted accounts,
-- Super Users and Administrators always, Operators for devices with a
-- channel they hold Access on.
CREATE OR REPLACE FUNCTION device_password_visible(p_device VARCHAR(64)) RETURNS INT
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_kind INT DEFAULT caller_type();
  IF v_kind IN (0, 1, 2) THEN
    RETURN 1;
  END IF;
  IF v_kind <> 5 THEN
    RETURN 0;
  END IF;
  RETURN EXISTS (SELECT 1 FROM usercameras JOIN channel ON channel.Guid = usercameras.Camera_Guid
                 WHERE channel.Device_Guid = p_device AND usercameras.User_Guid = caller_guid()
                   AND usercameras.Access <> 0);
END;;

-- The device table as the session may see it.
CREATE OR REPLACE SQL SECURITY DEFINER VIEW devicevisible AS
  SELECT Guid, ServerGuid, Mac, DriverKey, DisplayName, IPAddress, HttpPort, FtpPort, DefaultHttpPort, DefaultFtpPort,
         State, UserName, IF(device_password_visible(Guid) <> 0, Password, '') AS Password, Com1Driver, Com2Driver,
         Browsable, VenderType, DeviceType, DriverType, ChannelCount, Id
    FROM device;;

-- What the login needs before anybody logged in: whether users exist.
CREATE OR REPLACE SQL SECURITY DEFINER VIEW usercount AS SELECT COUNT(*) AS Count FROM userinfo;;

-- An account of this database's user (a user of type 1, 2 or 5) with the
-- role of the type as its only role of this database and its default.
CREATE OR REPLACE PROCEDURE account_role(p_account VARCHAR(160), p_type INT)
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_sql TEXT;
  DECLARE v_wanted VARCHAR(128) DEFAULT role_of_type(p_type);
  DECLARE v_target VARCHAR(200) DEFAULT CONCAT(QUOTE(p_account), '@''%''');
  DECLARE v_stale VARCHAR(128);
  DECLARE v_rounds INT DEFAULT 0;
  stale_roles: LOOP
    SET v_stale = NULL;
    SELECT Role INTO v_stale FROM mysql.roles_mapping
      WHERE User = p_account AND Host = '%' AND Role <> v_wanted
        AND Role IN (role_of('superuser'), role_of('administrator'), role_of('operator'))
      LIMIT 1;
    IF v_stale IS NULL OR v_rounds > 3 THEN
      LEAVE stale_roles;
    END IF;
    SET v_sql = CONCAT('REVOKE ', QUOTE(v_stale), ' FROM ', v_target);
    EXECUTE IMMEDIATE v_sql;
    SET v_rounds = v_rounds + 1;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM mysql.roles_mapping WHERE User = p_account AND Host = '%' AND Role = v_wanted) THEN
    SET v_sql = CONCAT('GRANT ', QUOTE(v_wanted), ' TO ', v_target);
    EXECUTE IMMEDIATE v_sql;
  END IF;
  SET v_sql = CONCAT('SET DEFAULT ROLE ', QUOTE(v_wanted), ' FOR ', v_target);
  EXECUTE IMMEDIATE v_sql;
END;;

CREATE OR REPLACE PROCEDURE account_drop(p_guid VARCHAR(64))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_sql TEXT;
  SET v_sql = CONCAT('DROP USER IF EXISTS ', QUOTE(account_of(p_guid)), '@''%''');
  EXECUTE IMMEDIATE v_sql;
END;;

-- Whether the account opens with this password (the database's own hash of
-- it), is not locked and holds exactly the role of the type, as default.
CREATE OR REPLACE FUNCTION account_current(p_account VARCHAR(160), p_password VARCHAR(255), p_type INT) RETURNS INT
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_priv LONGTEXT DEFAULT NULL;
  DECLARE v_wanted VARCHAR(128) DEFAULT role_of_type(p_type);
  SELECT Priv INTO v_priv FROM mysql.global_priv WHERE User = p_account AND Host = '%';
  RETURN v_priv IS NOT NULL
     AND JSON_VALUE(v_priv, '$.plugin') = 'mysql_native_password'
     AND JSON_VALUE(v_priv, '$.authentication_string') = CONCAT('*', UPPER(SHA1(UNHEX(SHA1(p_password)))))
     AND IFNULL(JSON_VALUE(v_priv, '$.account_locked'), 'false') = 'false'
     AND JSON_VALUE(v_priv, '$.default_role') = v_wanted
     AND (SELECT COUNT(*) FROM mysql.roles_mapping
          WHERE User = p_account AND Host = '%'
            AND Role IN (role_of('superuser'), role_of('administrator'), role_of('operator'))) = 1
     AND EXISTS (SELECT 1 FROM mysql.roles_mapping WHERE User = p_account AND Host = '%' AND Role = v_wanted);
END;;

-- Called by the server host right after it verified a user's password: the
-- user's own account opens with that password from now on. Users of other
-- types (the storage account) have none.
CREATE OR REPLACE PROCEDURE account_login(p_name VARCHAR(255), p_password VARCHAR(255))
  MODIFIES SQL DATA SQL SECURITY DEFINER
body: BEGIN
  DECLARE v_sql TEXT;
  DECLARE v_guid VARCHAR(64) DEFAULT NULL;
  DECLARE v_type INT DEFAULT NULL;
  DECLARE v_account VARCHAR(160);
  IF caller_type() <> 0 THEN
    CALL refuse('account_login');
  END IF;
  SELECT Guid, Type INTO v_guid, v_type FROM userinfo WHERE UserName = p_name ORDER BY Id LIMIT 1;
  IF IFNULL(v_guid, '') = '' THEN
    LEAVE body;
  END IF;
  IF role_of_type(v_type) IS NULL THEN
    IF EXISTS (SELECT 1 FROM mysql.global_priv WHERE User = account_of(v_guid) AND Host = '%') THEN
      CALL account_drop(v_guid);
    END IF;
    LEAVE body;
  END IF;
  SET v_account = account_of(v_guid);
  -- An account as it should be is left alone: most logins change nothing
  -- of the server's accounts, which every change holds up for all.
  IF account_current(v_account, p_password, v_type) THEN
    LEAVE body;
  END IF;
  -- Made locked, so that no login of another session finds it open before
  -- it has its password.
  SET v_sql = CONCAT('CREATE USER IF NOT EXISTS ', QUOTE(v_account), '@''%'' ACCOUNT LOCK');
  EXECUTE IMMEDIATE v_sql;
  CALL account_role(v_account, v_type);
  SET v_sql = CONCAT('ALTER USER ', QUOTE(v_account), '@''%'' IDENTIFIED BY ', QUOTE(p_password),
                      ' ACCOUNT UNLOCK');
  EXECUTE IMMEDIATE v_sql;
END;;

-- Every user account of this database matches its user again: accounts of
-- users that are gone (or no longer of a type with an account) are dropped,
-- the others get the role of their type. After an import, and when the
-- server host starts.
CREATE OR REPLACE PROCEDURE accounts_sync()
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_sql TEXT;
  DECLARE v_prefix VARCHAR(70) DEFAULT CONCAT(DATABASE(), '.');
  DECLARE v_stale VARCHAR(160);
  DECLARE v_rounds INT DEFAULT 0;
  IF caller_type() NOT IN (0, 1) THEN
    CALL refuse('accounts_sync');
  END IF;
  stale_accounts: LOOP
    SET v_stale = NULL;
    SELECT User INTO v_stale FROM mysql.global_priv
      WHERE Host = '%' AND LEFT(User, CHAR_LENGTH(v_prefix)) = v_prefix
        AND NOT EXISTS (SELECT 1 FROM userinfo
                        WHERE account_of(userinfo.Guid) = global_priv.User AND role_of_type(userinfo.Type) IS NOT NULL)
      LIMIT 1;
    IF v_stale IS NULL OR v_rounds > 100000 THEN
      LEAVE stale_accounts;
    END IF;
    SET v_sql = CONCAT('DROP USER ', QUOTE(v_stale), '@''%''');
    EXECUTE IMMEDIATE v_sql;
    SET v_rounds = v_rounds + 1;
  END LOOP;
  FOR v_user IN (SELECT account_of(Guid) AS Account, Type FROM userinfo WHERE role_of_type(Type) IS NOT NULL) DO
    IF EXISTS (SELECT 1 FROM mysql.global_priv WHERE User = v_user.Account AND Host = '%') THEN
      CALL account_role(v_user.Account, v_user.Type);
    END IF;
  END FOR;
END;;

CREATE OR REPLACE FUNCTION is_password_hash(p_text VARCHAR(255)) RETURNS INT
  DETERMINISTIC NO SQL
  RETURN LEFT(p_text, 10) = '$argon2id$';;

-- A new user with his user-level rights (bits as user_rights_of), or
-- nothing. A Super User adds Administrators and Operators, an Administrator
-- Operators with rights he holds himself; the pre-login account adds the
-- first Super User of an empty system.
CREATE OR REPLACE PROCEDURE user_add(p_guid VARCHAR(64), p_name VARCHAR(255), p_hash VARCHAR(255), p_type INT,
                                     p_user_id VARCHAR(255), p_ads_path VARCHAR(1024), p_sid VARCHAR(255),
                                     p_samac VARCHAR(255), p_rights INT)
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_kind INT DEFAULT caller_type();
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
  IF NOT (v_kind = 0
          OR (v_kind = -2 AND p_type = 1 AND NOT EXISTS (SELECT 1 FROM userinfo))
          OR (v_kind = 1 AND p_type IN (2, 5))
          OR (v_kind = 2 AND p_type = 5 AND p_rights & ~user_rights_of(caller_guid()) = 0)) THEN
    CALL refuse('user_add');
  END IF;
  IF IFNULL(p_guid, '') = '' OR IFNULL(p_name, '') = '' OR is_password_hash(p_hash) = 0 THEN
    CALL refuse('user_add without a GUID, a name or a password hash');
  END IF;
  START TRANSACTION;
  IF EXISTS (SELECT 1 FROM userinfo WHERE Guid = p_guid OR UserName = p_name FOR UPDATE) THEN
    CALL refuse('user_add of a user who exists');
  END IF;
  INSERT INTO userinfo (Guid, UserId, AdsPath, UserName, Password, Type, SId, SamacCountName)
    VALUES (p_guid, p_user_id, p_ads_path, p_name, p_hash, p_type, p_sid, p_samac);
  INSERT INTO userrights (User_Guid, SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, ManagementAccess)
    VALUES (p_guid, p_rights & 1 <> 0, p_rights & 2 <> 0, p_rights & 4 <> 0, p_rights & 8 <> 0, p_rights & 16 <> 0,
            p_rights & 32 <> 0);
  COMMIT;
END;;

-- A user's password hash (empty: kept), details and user-level rights. The
-- name and the type stay as created. A Super User changes anybody but a
-- system account, an Administrator himself and Operators, an Operator
-- himself; only a Super User gives a right he does not hold. A new password
-- locks the user's account until his next login sets it.
CREATE OR REPLACE PROCEDURE user_change(p_guid VARCHAR(64), p_name VARCHAR(255), p_hash VARCHAR(255), p_type INT,
                                        p_user_id VARCHAR(255), p_ads_path VARCHAR(1024), p_sid VARCHAR(255),
                                        p_samac VARCHAR(255), p_rights INT)
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_sql TEXT;
  DECLARE v_kind INT DEFAULT caller_type();
  DECLARE v_name VARCHAR(255) DEFAULT NULL;
  DECLARE v_type INT DEFAULT NULL;
  DECLARE v_self INT DEFAULT IFNULL(p_guid = caller_guid(), 0);
  DECLARE v_had INT DEFAULT user_rights_of(p_guid);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
  SELECT UserName, Type INTO v_name, v_type FROM userinfo WHERE Guid = p_guid ORDER BY Id LIMIT 1;
  IF v_type IS NULL THEN
    CALL refuse('user_change of a user who does not exist');
  END IF;
  IF NOT (v_kind = 0
          OR (v_kind = 1 AND role_of_type(v_type) IS NOT NULL)
          OR (v_kind = 2 AND (v_self OR v_type = 5))
          OR (v_kind = 5 AND v_self)) THEN
    CALL refuse('user_change');
  END IF;
  IF v_kind <> 0 AND (p_name <> v_name OR p_type <> v_type) THEN
    CALL refuse('user_change of a name or a type');
  END IF;
  IF v_kind NOT IN (0, 1) AND p_rights & ~(v_had | user_rights_of(caller_guid())) <> 0 THEN
    CALL refuse('user_change giving a right the caller does not hold');
  END IF;
  IF IFNULL(p_hash, '') <> '' AND is_password_hash(p_hash) = 0 THEN
    CALL refuse('user_change without a password hash');
  END IF;
  START TRANSACTION;
  UPDATE userinfo SET UserName = p_name, Type = p_type, UserId = p_user_id, AdsPath = p_ads_path, SId = p_sid,
                      SamacCountName = p_samac, Password = IF(IFNULL(p_hash, '') = '', Password, p_hash)
    WHERE Guid = p_guid;
  IF EXISTS (SELECT 1 FROM userrights WHERE User_Guid = p_guid) THEN
    UPDATE userrights
      SET SharedViews = p_rights & 1 <> 0, PrivateViews = p_rights & 2 <> 0, ViewLive = p_rights & 4 <> 0,
          ViewBrowse = p_rights & 8 <> 0, ViewSetup = p_rights & 16 <> 0, ManagementAccess = p_rights & 32 <> 0
      WHERE User_Guid = p_guid;
  ELSE
    INSERT INTO userrights (User_Guid, SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, ManagementAccess)
      VALUES (p_guid, p_rights & 1 <> 0, p_rights & 2 <> 0, p_rights & 4 <> 0, p_rights & 8 <> 0,
              p_rights & 16 <> 0, p_rights & 32 <> 0);
  END IF;
  COMMIT;
  IF IFNULL(p_hash, '') <> '' THEN
    SET v_sql = CONCAT('ALTER USER IF EXISTS ', QUOTE(account_of(p_guid)), '@''%'' ACCOUNT LOCK');
    EXECUTE IMMEDIATE v_sql;
  END IF;
END;;

-- A user with his rights and his account. A Super User deletes anybody but
-- himself and system accounts, an Administrator Operators.
CREATE OR REPLACE PROCEDURE user_delete(p_guid VARCHAR(64))
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_kind INT DEFAULT caller_type();
  DECLARE v_type INT DEFAULT NULL;
  DECLARE v_self INT DEFAULT IFNULL(p_guid = caller_guid(), 0);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
  SELECT Type INTO v_type FROM userinfo WHERE Guid = p_guid ORDER BY Id LIMIT 1;
  IF NOT (v_kind = 0
          OR (v_kind = 1 AND NOT v_self AND (v_type IS NULL OR role_of_type(v_type) IS NOT NULL))
          OR (v_kind = 2 AND NOT v_self AND (v_type IS NULL OR v_type = 5))) THEN
    CALL refuse('user_delete');
  END IF;
  START TRANSACTION;
  DELETE FROM userinfo WHERE Guid = p_guid;
  DELETE FROM userrights WHERE User_Guid = p_guid;
  DELETE FROM usercameras WHERE User_Guid = p_guid;
  COMMIT;
  CALL account_drop(p_guid);
END;;

-- Camera rights rows. Trusted accounts write any; Super Users any but
-- rights of a system account; the pre-login account only while no user
-- exists (the first administrator's); an Administrator rows of a channel
-- being added or deleted (none stored) and rows of himself, of Operators
-- and of users not yet stored, giving only rights the row had or he holds
-- on that camera; nobody else any.
CREATE OR REPLACE PROCEDURE check_camera_row(p_user VARCHAR(64), p_camera VARCHAR(64), p_bits INT, p_had INT,
                                             p_removing INT)
  READS SQL DATA SQL SECURITY DEFINER
body: BEGIN
  DECLARE v_kind INT DEFAULT caller_type();
  DECLARE v_type INT DEFAULT NULL;
  IF v_kind = 0 THEN
    LEAVE body;
  END IF;
  SELECT Type INTO v_type FROM userinfo WHERE Guid = p_user ORDER BY Id LIMIT 1;
  IF NOT p_removing AND v_type IS NOT NULL AND role_of_type(v_type) IS NULL THEN
    CALL refuse('camera rights of a system account');
  END IF;
  IF v_kind = 1 THEN
    LEAVE body;
  END IF;
  IF v_kind = -2 THEN
    IF EXISTS (SELECT 1 FROM userinfo) THEN
      CALL refuse('camera rights from the pre-login account');
    END IF;
    LEAVE body;
  END IF;
  IF v_kind <> 2 THEN
    CALL refuse('camera rights');
  END IF;
  IF NOT EXISTS (SELECT 1 FROM channel WHERE Guid = p_camera) THEN
    LEAVE body;
  END IF;
  IF v_type IS NOT NULL AND v_type <> 5 AND NOT IFNULL(p_user = caller_guid(), 0) THEN
    CALL refuse('camera rights of this user');
  END IF;
  IF NOT p_removing AND p_bits & ~(p_had | camera_rights_of(caller_guid(), p_camera)) <> 0 THEN
    CALL refuse('camera rights the caller does not hold');
  END IF;
END;;

CREATE OR REPLACE TRIGGER usercameras_insert BEFORE INSERT ON usercameras FOR EACH ROW
BEGIN
  DECLARE v_had INT DEFAULT NULL;
  -- A REPLACE of a stored row keeps what that row had.
  SELECT camera_bits(Access, AviExport, JpegExport, DatabaseExport, VideoLive, VideoBrowse, Ptz, ManagePresets,
                     Outputs, Presets, Events, SmartSearch, Sequences, StartRecording, AudioLive, AudioBrowse,
                     SpeakerLive, SpeakerSpeak, SubscriptionAlarm)
    INTO v_had FROM usercameras
    WHERE Guid = NEW.Guid AND User_Guid = NEW.User_Guid AND Camera_Guid = NEW.Camera_Guid;
  CALL check_camera_row(NEW.User_Guid, NEW.Camera_Guid,
                        camera_bits(NEW.Access, NEW.AviExport, NEW.JpegExport, NEW.DatabaseExport, NEW.VideoLive,
                                    NEW.VideoBrowse, NEW.Ptz, NEW.ManagePresets, NEW.Outputs, NEW.Presets,
                                    NEW.Events, NEW.SmartSearch, NEW.Sequences, NEW.StartRecording, NEW.AudioLive,
                                    NEW.AudioBrowse, NEW.SpeakerLive, NEW.SpeakerSpeak, NEW.SubscriptionAlarm),
                        IFNULL(v_had, 0), 0);
END;;

CREATE OR REPLACE TRIGGER usercameras_update BEFORE UPDATE ON usercameras FOR EACH ROW
BEGIN
  DECLARE v_had INT DEFAULT camera_bits(OLD.Access, OLD.AviExport, OLD.JpegExport, OLD.DatabaseExport,
                                        OLD.VideoLive, OLD.VideoBrowse, OLD.Ptz, OLD.ManagePresets, OLD.Outputs,
                                        OLD.Presets, OLD.Events, OLD.SmartSearch, OLD.Sequences, OLD.StartRecording,
                                        OLD.AudioLive, OLD.AudioBrowse, OLD.SpeakerLive, OLD.SpeakerSpeak,
                                        OLD.SubscriptionAlarm);
  CALL check_camera_row(OLD.User_Guid, OLD.Camera_Guid, 0, 0, 1);
  CALL check_camera_row(NEW.User_Guid, NEW.Camera_Guid,
                        camera_bits(NEW.Access, NEW.AviExport, NEW.JpegExport, NEW.DatabaseExport, NEW.VideoLive,
                                    NEW.VideoBrowse, NEW.Ptz, NEW.ManagePresets, NEW.Outputs, NEW.Presets,
                                    NEW.Events, NEW.SmartSearch, NEW.Sequences, NEW.StartRecording, NEW.AudioLive,
                                    NEW.AudioBrowse, NEW.SpeakerLive, NEW.SpeakerSpeak, NEW.SubscriptionAlarm),
                        IF(OLD.User_Guid = NEW.User_Guid AND OLD.Camera_Guid = NEW.Camera_Guid, v_had, 0), 0);
END;;

CREATE OR REPLACE TRIGGER usercameras_delete BEFORE DELETE ON usercameras FOR EACH ROW
  CALL check_camera_row(OLD.User_Guid, OLD.Camera_Guid, 0, 0, 1);;

-- Maps: an Operator writes only his own; the others as their roles allow.
CREATE OR REPLACE PROCEDURE check_map_owner(p_owner VARCHAR(64))
  READS SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_kind INT DEFAULT caller_type();
  IF v_kind NOT IN (0, 1, 2) AND NOT (v_kind = 5 AND IFNULL(p_owner = caller_guid(), 0)) THEN
    CALL refuse('maps of another user');
  END IF;
END;;

CREATE OR REPLACE FUNCTION map_owner(p_map VARCHAR(64)) RETURNS VARCHAR(64)
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY DEFINER
  RETURN (SELECT UserGuid FROM mapinfo WHERE MapGuid = p_map);;

CREATE OR REPLACE TRIGGER mapinfo_insert BEFORE INSERT ON mapinfo FOR EACH ROW
  CALL check_map_owner(NEW.UserGuid);;
CREATE OR REPLACE TRIGGER mapinfo_update BEFORE UPDATE ON mapinfo FOR EACH ROW
BEGIN
  CALL check_map_owner(OLD.UserGuid);
  CALL check_map_owner(NEW.UserGuid);
END;;
CREATE OR REPLACE TRIGGER mapinfo_delete BEFORE DELETE ON mapinfo FOR EACH ROW
  CALL check_map_owner(OLD.UserGuid);;
CREATE OR REPLACE TRIGGER mapitemparam_insert BEFORE INSERT ON mapitemparam FOR EACH ROW
  CALL check_map_owner(map_owner(NEW.MapInfoGuid));;
CREATE OR REPLACE TRIGGER mapitemparam_update BEFORE UPDATE ON mapitemparam FOR EACH ROW
BEGIN
  CALL check_map_owner(map_owner(OLD.MapInfoGuid));
  CALL check_map_owner(map_owner(NEW.MapInfoGuid));
END;;
CREATE OR REPLACE TRIGGER mapitemparam_delete BEFORE DELETE ON mapitemparam FOR EACH ROW
  CALL check_map_owner(map_owner(OLD.MapInfoGuid));;

-- The pre-login account writes the first administrator's view group, and
-- only while no user exists.
CREATE OR REPLACE PROCEDURE check_first_layout()
  READS SQL DATA SQL SECURITY DEFINER
BEGIN
  IF caller_type() = -2 AND EXISTS (SELECT 1 FROM userinfo) THEN
    CALL refuse('view groups from the pre-login account');
  END IF;
END;;

CREATE OR REPLACE TRIGGER viewgroupinfo_prelogin BEFORE INSERT ON viewgroupinfo FOR EACH ROW CALL check_first_layout();;
CREATE OR REPLACE TRIGGER groupinfo_prelogin BEFORE INSERT ON groupinfo FOR EACH ROW CALL check_first_layout();;
CREATE OR REPLACE TRIGGER viewinfo_prelogin BEFORE INSERT ON viewinfo FOR EACH ROW CALL check_first_layout();;
CREATE OR REPLACE TRIGGER viewitem_prelogin BEFORE INSERT ON viewitem FOR EACH ROW CALL check_first_layout();;
CREATE OR REPLACE TRIGGER viewiteminfo_prelogin BEFORE INSERT ON viewiteminfo FOR EACH ROW CALL check_first_layout();;
CREATE OR REPLACE TRIGGER carousel_prelogin BEFORE INSERT ON carousel FOR EACH ROW CALL check_first_layout();;

-- One grant to a role of this database on some of its objects (tables and
-- views, or procedures for EXECUTE), named with blanks between them; only
-- the privileges the roles are given.
CREATE OR REPLACE PROCEDURE grant_on(p_role VARCHAR(32), p_privilege VARCHAR(64), p_objects TEXT)
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_sql TEXT;
  DECLARE v_rest TEXT DEFAULT CONCAT(TRIM(REPLACE(p_objects, CHAR(10), ' ')), ' ');
  DECLARE v_object VARCHAR(64);
  DECLARE v_kind VARCHAR(16) DEFAULT IF(p_privilege = 'EXECUTE', 'PROCEDURE ', '');
  IF p_privilege NOT IN ('SELECT', 'INSERT', 'DELETE', 'EXECUTE', 'INSERT, DELETE', 'INSERT, UPDATE, DELETE') THEN
    CALL refuse('grant_on of that privilege');
  END IF;
  WHILE v_rest <> '' DO
    SET v_object = SUBSTRING_INDEX(v_rest, ' ', 1);
    SET v_rest = TRIM(LEADING ' ' FROM SUBSTRING(v_rest, CHAR_LENGTH(v_object) + 2));
    IF v_object <> '' THEN
      SET v_sql = CONCAT('GRANT ', p_privilege, ' ON ', v_kind, quote_name(DATABASE()), '.', quote_name(v_object),
                          ' TO ', QUOTE(role_of(p_role)));
      EXECUTE IMMEDIATE v_sql;
    END IF;
  END WHILE;
END;;

-- The roles and their privileges on this database. Run again after a change
-- of this file: it only adds what is missing.
CREATE OR REPLACE PROCEDURE setup_roles()
  MODIFIES SQL DATA SQL SECURITY DEFINER
BEGIN
  DECLARE v_sql TEXT;
  DECLARE v_db VARCHAR(520) DEFAULT quote_name(DATABASE());
  SET v_sql = CONCAT('CREATE ROLE IF NOT EXISTS ', QUOTE(role_of('prelogin')));
  EXECUTE IMMEDIATE v_sql;
  SET v_sql = CONCAT('CREATE ROLE IF NOT EXISTS ', QUOTE(role_of('operator')));
  EXECUTE IMMEDIATE v_sql;
  SET v_sql = CONCAT('CREATE ROLE IF NOT EXISTS ', QUOTE(role_of('administrator')));
  EXECUTE IMMEDIATE v_sql;
  SET v_sql = CONCAT('CREATE ROLE IF NOT EXISTS ', QUOTE(role_of('superuser')));
  EXECUTE IMMEDIATE v_sql;
  -- Before a login: the servers, whether users exist, and what the first
  -- administrator of an empty system is written with.
  CALL grant_on('prelogin', 'SELECT',
                'serverinfo channel usercount viewgroupinfo groupinfo viewinfo viewitem viewiteminfo carousel');
  CALL grant_on('prelogin', 'INSERT', 'viewgroupinfo groupinfo viewinfo viewitem viewiteminfo carousel usercameras');
  CALL grant_on('prelogin', 'DELETE', 'usercameras');
  SET v_sql = CONCAT('GRANT SELECT (Guid, User_Guid, Camera_Guid, Id) ON ', v_db, '.usercameras TO ',
                      QUOTE(role_of('prelogin')));
  EXECUTE IMMEDIATE v_sql;
  CALL grant_on('prelogin', 'EXECUTE', 'user_add');
  -- Operators: every table without its secrets, views and their maps, their
  -- own password.
  CALL grant_on('operator', 'SELECT',
                'serverinfo devicedriverinfo channel channelproperty storage archiveInfo userrights usercameras
                 onlineschedules recordschedules speedupschedules cameraschedule alarminfo viewgroupinfo groupinfo
                 viewinfo viewitem viewiteminfo carousel mapinfo mapitemparam nodeinfo nodeelement devicevisible
                 usercount');
  SET v_sql = CONCAT('GRANT SELECT (Guid, ServerGuid, Mac, DriverKey, DisplayName, IPAddress, HttpPort, FtpPort, ',
                      'DefaultHttpPort, DefaultFtpPort, State, UserName, Com1Driver, Com2Driver, Browsable, ',
                      'VenderType, DeviceType, DriverType, ChannelCount, Id) ON ', v_db, '.device TO ',
                      QUOTE(role_of('operator')));
  EXECUTE IMMEDIATE v_sql;
  SET v_sql = CONCAT('GRANT SELECT (Guid, UserId, AdsPath, UserName, Type, SId, SamacCountName, Id) ON ', v_db,
                      '.userinfo TO ', QUOTE(role_of('operator')));
  EXECUTE IMMEDIATE v_sql;
  CALL grant_on('operator', 'INSERT, UPDATE, DELETE',
                'viewgroupinfo groupinfo viewinfo viewitem viewiteminfo carousel mapinfo mapitemparam');
  CALL grant_on('operator', 'EXECUTE', 'user_change');
  -- Administrators: the device passwords and the configuration of devices,
  -- storage and schedules; users through the procedures.
  CALL grant_on('administrator', 'SELECT', 'device');
  CALL grant_on('administrator', 'INSERT, UPDATE, DELETE',
                'device devicedriverinfo channel channelproperty storage archiveInfo usercameras onlineschedules
                 recordschedules speedupschedules cameraschedule serverinfo nodeinfo nodeelement');
  CALL grant_on('administrator', 'EXECUTE', 'user_add user_delete');
  -- Super Users: the whole configuration, for its export and import.
  CALL grant_on('superuser', 'SELECT', 'userinfo');
  CALL grant_on('superuser', 'INSERT, DELETE', 'userinfo userrights alarminfo');
  CALL grant_on('superuser', 'EXECUTE', 'accounts_sync');
  -- Each role holds the one below it.
  SET v_sql = CONCAT('GRANT ', QUOTE(role_of('operator')), ' TO ', QUOTE(role_of('administrator')));
  EXECUTE IMMEDIATE v_sql;
  SET v_sql = CONCAT('GRANT ', QUOTE(role_of('administrator')), ' TO ', QUOTE(role_of('superuser')));
  EXECUTE IMMEDIATE v_sql;
END;;

DELIMITER ;

CALL setup_roles();
