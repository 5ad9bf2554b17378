#pragma once

#include <cstdint>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Runtime/Containers/CoreString.h"

namespace VorelEngine
{
namespace Analytics
{
using CloudWebService::CloudServiceEvent;
using CloudWebService::CloudServiceEventWithParam;

// The events the connect client sends on its own about the application's life.
class AppStartEvent : public CloudServiceEventWithParam
{
public:
    AppStartEvent() : CloudServiceEventWithParam("appStart", CloudWebService::kEventSendBlockNow) {}
};

class AppInstallEvent : public CloudServiceEvent
{
public:
    AppInstallEvent() : CloudServiceEvent("appInstall", CloudWebService::kEventSendBlockNow) {}
    void WriteFields(JsonTransferWrite& writer) override;

    core::string vorel_ver;  // written when not empty
    core::string app_ver;    // written when not empty

protected:
    explicit AppInstallEvent(const char* name) : CloudServiceEvent(name, CloudWebService::kEventSendBlockNow) {}
};

class AppUpdateEvent : public AppInstallEvent
{
public:
    AppUpdateEvent() : AppInstallEvent("appUpdate") {}
};

class AppStopEvent : public CloudServiceEvent
{
public:
    AppStopEvent() : CloudServiceEvent("appStop", CloudWebService::kEventSendBlockNow) {}
};

class AppRunningEvent : public CloudServiceEvent
{
public:
    AppRunningEvent() : CloudServiceEvent("appRunning", 0) {}
    void WriteFields(JsonTransferWrite& writer) override;

    uint32_t duration = 0;           // seconds of the session
    int32_t local_time_offset = 0;   // UTC less local time, in ms
};

// The device's description, or in its advertising form only the advertising identifier.
class DeviceInfoEvent : public CloudServiceEvent
{
public:
    DeviceInfoEvent() : CloudServiceEvent("deviceInfo", CloudWebService::kEventSaveBlockNow) {}
    void WriteFields(JsonTransferWrite& writer) override;

    bool advertisingForm = false;
    core::string adsid;
    bool ads_tracking = false;

    // The identity part.
    core::string os_ver;
    core::string app_ver;
    bool debug_build = false;
    core::string vr_device_name;
    core::string vr_device_model;
    std::vector<core::string> vr_devices;
    std::vector<core::string> build_tags;
    bool ar_plugin_loaded = false;
    uint32_t device_info_hash = 0;

    // The rest of the full form.
    core::string model;
    core::string device_name;
    core::string cpu;
    uint32_t cpu_count = 0;
    uint32_t cpu_freq = 0;
    uint32_t ram = 0;
    uint32_t vram = 0;
    core::string screen;
    core::string app_resolution;
    uint32_t dpi = 0;
    core::string lang;
    uint32_t sensors = 0;
    uint32_t flags = 0;
    core::string app_name;
    core::string app_install_mode;
    core::string app_install_store;
    core::string app_build_ver;
    int32_t gfx_device_id = 0;
    int32_t gfx_device_vendor_id = 0;
    core::string gfx_name;
    core::string gfx_vendor;
    core::string gfx_ver;
    core::string gfx_driver;
    uint32_t gfx_shader = 0;
    uint32_t gfx_api = 0;
    uint32_t gfx_tex = 0;
    uint32_t gfx_rt = 0;
    uint32_t gfx_flags = 0;
    int32_t max_texture_size = 0;
    uint32_t copy_texture_support = 0;
    int32_t max_cubemap_size = 0;
    int32_t render_target_count = 0;
};

// Reported once per name and window when a custom event's hourly limit is reached.
class EventLimitReachedEvent : public CloudServiceEvent
{
public:
    EventLimitReachedEvent() : CloudServiceEvent("customLimitReached", 0) {}
    void WriteFields(JsonTransferWrite& writer) override;

    uint32_t limit = 0;
    uint64_t time_remaining_in_msec = 0;  // the time since the window opened, as the service reads it
    uint64_t limit_reached_in_msec = 0;   // the time left in the window
    core::string name;
};

// Reported by the first event accepted after a window with dropped events.
class EventLimitResumedEvent : public CloudServiceEvent
{
public:
    EventLimitResumedEvent() : CloudServiceEvent("customLimitResumed", 0) {}
    void WriteFields(JsonTransferWrite& writer) override;

    uint32_t dropped_events = 0;
    core::string name;
};

// "store", "dev_release", "adhoc", "enterprise", "editor" for install modes 1 to 5; "" otherwise.
const char* InstallModeName(int32_t mode);
// UTC less local time at the moment, in milliseconds (negative east of UTC).
int32_t LocalTimeOffsetMs(int64_t now);
// The driver version text with the driver text and the character before it removed, when the
// driver text occurs at position 2 or later.
core::string StripDriverFromVersion(const core::string& version, const core::string& driver);
// Fills everything of the full form but the identity part from the device and the graphics caps.
void FillDeviceFacts(DeviceInfoEvent& event);
}
}
