// The cloud SDK's settings: one file beside the programs ("cloud.ini",
// mode 0600, written by the set-up of the simulated cloud) or the file the
// environment names in WARDEX_CLOUD_INI. Lines "key=value" under "[cloud]".
#pragma once

#include <stdint.h>

#include <map>
#include <string>

class CloudSettings {
public:
    // The device user name and password a session uses when the command that
    // creates it carries none.
    std::string device_user;
    std::string device_password;
    // Where the LAN search sends its requests.
    std::string lan_broadcast = "255.255.255.255";
    // The access text the relay server's operator gives (nine digits).
    std::string relay_access;
    // The older relay server's SN check word of the two-connection framing:
    // the SN's bits under the mask, then the connection's pattern set.
    uint32_t relay_sn_mask = 0x00FFFFFF;
    uint32_t relay_sn_cmd_pattern = 0x5A000000;
    uint32_t relay_sn_media_pattern = 0xA5000000;
    // Every key of the section as written, the three above included.
    std::map<std::string, std::string> values;

    // The settings read once (the first call reads the file).
    static CloudSettings Current();
    // Reads the file again (tests point WARDEX_CLOUD_INI elsewhere first).
    static void Reload();
    static std::string FilePath();
    // Parses the text of a settings file.
    static CloudSettings Parse(const std::string& text);
};
