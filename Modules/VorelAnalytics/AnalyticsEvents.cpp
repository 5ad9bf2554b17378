/*
 * Writes analytics events as JSON fields and collects the device facts that one of them carries.
 * Each WriteFields calls the base class first and then adds its own fields under fixed names; some
 * texts and lists are left out when empty, while the rest are written as they stand.
 * FillDeviceFacts asks the platform, the graphics capabilities and the screen, and packs many
 * yes/no answers into bit masks. It only fills the event, so it has to run before that event is
 * written.
 */
#include "Modules/VorelAnalytics/AnalyticsEvents.h"

#include <ctime>

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"

#include <rapidjson/document.h>
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace Analytics
{
namespace
{
void WriteText(JsonTransferWrite& writer, const core::string& text, const char* name)
{
    JsonWriteStringField(writer, text.c_str(), name);
}

void WriteTextIfSet(JsonTransferWrite& writer, const core::string& text, const char* name)
{
    if (!text.empty())
        WriteText(writer, text, name);
}

void WriteTextList(JsonTransferWrite& writer, const std::vector<core::string>& list, const char* name)
{
    // An empty list leaves the field out altogether instead of writing an empty array.
    if (list.empty())
        return;
    // BeginField makes the new field the current node and returns the one before, which EndField
    // needs to go back; on null there is nothing to end.
    JsonValue* parent = writer.BeginField(name, 0);
    if (parent == nullptr)
        return;
    writer.SetArrayValue();
    for (const core::string& text : list)
    {
        // Built with the document's own allocator, so the element's memory belongs to the document
        // it is appended to.
        JsonValue element(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), writer.GetDocument().GetAllocator());
        writer.AppendToNode(*writer.GetCurrentNode(), nullptr, element);
    }
    writer.EndField(parent);
}

// Formats of the texture and render-target support bits, by bit.
const int32_t kTextureFormatBits[] = { -1, 101, 113, 118, -1, 124, 136, 52, 48, 49 };
// An entry's place in the table is its bit in the result, so reordering or inserting entries
// changes the meaning of the mask.
const int32_t kRenderTargetFormatBits[] = { -1, 144, 145, 48, 52, 75, 49, 46 };
const int32_t kUsageSample = 0;
const int32_t kUsageRender = 3;

// Sets bit i when formats[i] is supported for the usage. A negative entry sets its bit without
// asking, so bit 0 is set for both tables, and bit 4 as well for the texture table. A table can
// have at most 32 entries.
uint32_t FormatSupportBits(const GraphicsCaps& caps, const int32_t* formats, size_t count, int32_t usage)
{
    uint32_t bits = 0;
    for (size_t bit = 0; bit < count; ++bit)
    {
        if (formats[bit] < 0 || caps.IsFormatSupported(formats[bit], usage, 0))
            bits |= 1u << bit;
    }
    return bits;
}
}

void AppInstallEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    WriteTextIfSet(writer, vorel_ver, "vorel_ver");
    WriteTextIfSet(writer, app_ver, "app_ver");
}

void AppRunningEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    writer.TransferUInt32(duration, "duration");
    // Written as a signed number, since local time can be on either side of UTC.
    JsonWriteIntField(writer, local_time_offset, "local_time_offset");
}

void DeviceInfoEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    // The advertising form carries just these two fields besides the base ones. The identifier is
    // written even when empty, so the field is present in every such event.
    if (advertisingForm)
    {
        WriteText(writer, adsid, "adsid");
        writer.TransferBool(ads_tracking, "ads_tracking");
        return;
    }
    WriteText(writer, os_ver, "os_ver");
    WriteText(writer, app_ver, "app_ver");
    writer.TransferBool(debug_build, "debug_build");
    WriteTextIfSet(writer, vr_device_name, "vr_device_name");
    WriteTextIfSet(writer, vr_device_model, "vr_device_model");
    WriteTextList(writer, vr_devices, "vr_devices");
    WriteTextList(writer, build_tags, "build_tags");
    // Written only when true; a missing field stands for false.
    if (ar_plugin_loaded)
        writer.TransferBool(true, "ar_plugin_loaded");
    writer.TransferUInt32(device_info_hash, "device_info_hash");
    WriteText(writer, model, "model");
    WriteText(writer, device_name, "device_name");
    WriteText(writer, cpu, "cpu");
    writer.TransferUInt32(cpu_count, "cpu_count");
    writer.TransferUInt32(cpu_freq, "cpu_freq");
    writer.TransferUInt32(ram, "ram");
    writer.TransferUInt32(vram, "vram");
    WriteText(writer, screen, "screen");
    WriteText(writer, app_resolution, "app_resolution");
    writer.TransferUInt32(dpi, "dpi");
    WriteText(writer, lang, "lang");
    writer.TransferUInt32(sensors, "sensors");
    writer.TransferUInt32(flags, "flags");
    WriteText(writer, app_name, "app_name");
    WriteText(writer, app_install_mode, "app_install_mode");
    WriteText(writer, app_install_store, "app_install_store");
    WriteText(writer, app_build_ver, "app_build_ver");
    JsonWriteIntField(writer, gfx_device_id, "gfx_device_id");
    JsonWriteIntField(writer, gfx_device_vendor_id, "gfx_device_vendor_id");
    WriteText(writer, gfx_name, "gfx_name");
    WriteText(writer, gfx_vendor, "gfx_vendor");
    WriteText(writer, gfx_ver, "gfx_ver");
    WriteText(writer, gfx_driver, "gfx_driver");
    writer.TransferUInt32(gfx_shader, "gfx_shader");
    writer.TransferUInt32(gfx_api, "gfx_api");
    writer.TransferUInt32(gfx_tex, "gfx_tex");
    writer.TransferUInt32(gfx_rt, "gfx_rt");
    writer.TransferUInt32(gfx_flags, "gfx_flags");
    JsonWriteIntField(writer, max_texture_size, "max_texture_size");
    writer.TransferUInt32(copy_texture_support, "copy_texture_support");
    JsonWriteIntField(writer, max_cubemap_size, "max_cubemap_size");
    JsonWriteIntField(writer, render_target_count, "render_target_count");
}

void EventLimitReachedEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    writer.TransferUInt32(limit, "limit");
    // Times are 64 bits wide, as a 32-bit count of milliseconds runs out after about 49 days.
    writer.TransferUInt64(time_remaining_in_msec, "time_remaining_in_msec");
    writer.TransferUInt64(limit_reached_in_msec, "limit_reached_in_msec");
    WriteTextIfSet(writer, name, "name");
}

void EventLimitResumedEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    writer.TransferUInt32(dropped_events, "dropped_events");
    WriteTextIfSet(writer, name, "name");
}

const char* InstallModeName(int32_t mode)
{
    static const char* const kNames[] = { "store", "dev_release", "adhoc", "enterprise", "editor" };
    // Modes count from 1, so 1 gives "store" and 5 gives "editor". Other values give an empty text
    // and not null, so the result can go straight into a string.
    return mode >= 1 && mode <= 5 ? kNames[mode - 1] : "";
}

int32_t LocalTimeOffsetMs(int64_t now)
{
    const time_t seconds = static_cast<time_t>(now);
    struct tm utc = {};
    struct tm local = {};
    gmtime_r(&seconds, &utc);
    localtime_r(&seconds, &local);
    // Both read back as local time, so the difference is the zone's offset without daylight
    // saving playing into it twice.
    utc.tm_isdst = local.tm_isdst;
    // The result is UTC minus local time in milliseconds: in a zone two hours ahead of UTC it is
    // -7200000.
    return static_cast<int32_t>((mktime(&utc) - mktime(&local)) * 1000);
}

// Cuts the driver text out of the version together with the one character before it. With version
// "4.1 ABC-10 x" and driver "ABC-10", the match is at 4, the first 3 characters are kept and " x"
// is added, giving "4.1 x".
core::string StripDriverFromVersion(const core::string& version, const core::string& driver)
{
    if (driver.empty())
        return version;
    const size_t found = version.find(driver.c_str());
    // A match at 0 has no character before it, and found - 1 would wrap; a match at 1 would leave
    // nothing in front. Both return the version unchanged.
    if (found == core::string::npos || found < 2)
        return version;
    core::string stripped(version.c_str(), found - 1);
    stripped += version.c_str() + found + driver.size();
    return stripped;
}

// Fills the hardware, screen, graphics and install fields. Others, such as os_ver, app_ver,
// build_tags and device_info_hash, are not touched and remain the caller's to set.
void FillDeviceFacts(DeviceInfoEvent& event)
{
    event.model = GetDeviceModel();
    const char* deviceName = GetDeviceName();
    // The name may be null, which a string must not be assigned from, so it becomes empty.
    event.device_name = deviceName != nullptr ? deviceName : "";
    event.cpu = GetProcessorArchitectureName();
    event.cpu_count = static_cast<uint32_t>(GetProcessorCount());
    event.cpu_freq = 0;
    event.ram = static_cast<uint32_t>(GetPhysicalMemoryMB());

    const GraphicsCaps& caps = GetGraphicsCaps();
    event.vram = static_cast<uint32_t>(caps.videoMemoryMB);
    if (ScreenManager* screen = GetScreenManager())
    {
        event.screen = FormatString("%u x %u", static_cast<uint32_t>(screen->GetWidth()), static_cast<uint32_t>(screen->GetHeight()));
        event.dpi = static_cast<uint32_t>(screen->GetDPI());
    }
    else
    {
        // Without a screen manager the size reads "0 x 0" and dpi keeps the value the event came
        // with.
        event.screen = FormatString("%u x %u", 0u, 0u);
    }
    // Copied from screen, so it has to follow both branches above.
    event.app_resolution = event.screen;
    event.lang = SystemLanguageToCode(GetSystemLanguageIndex());

    // Bits 1, 2 and 7 are set without a query, which makes 0x86 the least value. A device that
    // adds only the gyroscope and multiple touch reports 0x86 | 0x01 | 0x10 = 0x97.
    uint32_t sensors = (1u << 1) | (1u << 2) | (1u << 7);
    if (GyroAvailableEntry())
        sensors |= 1u << 0;
    if (IsHeadingAvailable())
        sensors |= 1u << 3;
    if (ViewMultipleTouchEnabled())
        sensors |= 1u << 4;
    if (IsIPhoneModel())
        sensors |= 1u << 5;
    if (TouchCapabilityFlag())
        sensors |= 1u << 6;
    event.sensors = sensors;

    // Bits 24 and 25: the device can render into textures with mipmaps and into cube maps.
    event.flags = 0xC0000840u | (caps.hasRenderTextureMips ? 1u << 24 : 0u) | (caps.hasCubeRenderTextures ? 1u << 25 : 0u);
    event.app_name = BundleIdentifier();
    event.app_install_mode = InstallModeName(InstallMode());
    event.app_install_store = InstallerName();

    event.gfx_device_id = caps.deviceID;
    event.gfx_device_vendor_id = caps.vendorID;
    event.gfx_name = caps.rendererString;
    event.gfx_vendor = caps.vendorString;
    event.gfx_driver = caps.versionString2;
    // The driver has a field of its own, so its text is taken out of the version here.
    event.gfx_ver = StripDriverFromVersion(caps.versionString1, caps.versionString2);
    event.gfx_shader = static_cast<uint32_t>(caps.shaderLevel);
    // The device is asked for its renderer only when one exists; otherwise the field is 0.
    event.gfx_api = IsGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0u;
    event.gfx_tex = FormatSupportBits(caps, kTextureFormatBits, sizeof(kTextureFormatBits) / sizeof(kTextureFormatBits[0]), kUsageSample);
    event.gfx_rt = FormatSupportBits(caps, kRenderTargetFormatBits, sizeof(kRenderTargetFormatBits) / sizeof(kRenderTargetFormatBits[0]), kUsageRender);
    // The table's eight entries fill bits 0 to 7, so this is the first free one. A ninth entry in
    // the table would collide with it.
    if (caps.has3DRenderTextures)
        event.gfx_rt |= 1u << 8;
    // Packed capability bits: 3D textures, sRGB, depth textures, sparse textures, 32-bit indices,
    // real-time shadows.
    event.gfx_flags = (caps.has3DTextures ? 1u : 0u) | (caps.hasSRGB ? 2u : 0u) | (caps.hasDepthTextures ? 4u : 0u)
        | (caps.hasSparseTextures ? 8u : 0u) | (caps.Supports32BitIndices() ? 16u : 0u) | (DeviceSupportsShadows() ? 32u : 0u);
    event.max_texture_size = caps.maxTextureSize;
    event.copy_texture_support = caps.textureCopyMask;
    event.max_cubemap_size = caps.maxCubeMapSize;
    event.render_target_count = caps.maxRenderTargets;
}
}
}
