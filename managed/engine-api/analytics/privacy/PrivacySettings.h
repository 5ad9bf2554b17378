#pragma once
// Every fixed text of the data-privacy client in one table: the service's HTTPS addresses, the
// query it is asked with, the header names and values, and the preference keys of the flags.

namespace VorelEngine::Analytics
{
struct PrivacySettings
{
    const char* flagsBaseAddress;   // the GET of the player's flags, relative to it
    const char* pageServiceAddress; // the POST that answers a personal page address
    // Filled with the escaped (application id, user id, device id).
    const char* flagsQueryFormat;
    const char* userAgentHeader;
    // Filled with (engine version, platform name, platform number, debug marker, client version).
    const char* userAgentFormat;
    const char* debugMarker;
    const char* clientVersion;
    const char* contentTypeHeader;
    const char* contentTypeValue;
    const char* flagKeys[5];        // in flag order
    const char* objectName;         // the hidden object that carries the client
};

// The table in use. Tests point the addresses at a local responder.
PrivacySettings& GetPrivacySettings();
// The shipped table.
const PrivacySettings& GetDefaultPrivacySettings();
}
