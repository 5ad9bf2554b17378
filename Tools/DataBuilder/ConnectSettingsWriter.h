#pragma once

// The connect settings of analytics test runs, stored as a player's Data folder stores them.
#include <string>

class VorelConnectSettings;

// Connect settings in test mode with analytics on: the configuration request goes to configUrl
// and the events to eventUrl, both the test's loopback service.
VorelConnectSettings* CreateTestConnectSettings(const std::string& configUrl, const std::string& eventUrl);

// Writes folder's "globalgamemanagers" holding such settings in their manager slot, and its
// "globalgamemanagers.assets" with an empty PreloadData, so that loading the global managers finds
// them. False when a file cannot be written.
bool WriteTestConnectSettings(const std::string& folder, const std::string& configUrl, const std::string& eventUrl);
