/*
 * Builds the table of usage names and gives each name its hashed id. The names are generated group
 * by group in a fixed order, then turned into name and id pairs when the table is first asked for.
 * A lone name goes through the same hash, so its id equals that of the table entry with the same
 * text.
 */
#include "Modules/XR/XRFeatureUsage.h"

#include <cstring>
#include <string>
#include <vector>
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
const uint32_t kUsageSeed = 0x8F37154Bu;

std::vector<std::string> UsageNames()
{
    std::vector<std::string> names = { "None", "IsTracked", "TrackingState" };
    for (const char* prefix : { "Device", "LeftEye", "RightEye", "CenterEye", "Camera" })
    {
        // Entries start at 3 with six per prefix: "CameraAngularAcceleration" is 3 + 4 * 6 + 5 =
        // 32.
        for (const char* quantity : { "Position", "Rotation", "Velocity", "AngularVelocity", "Acceleration", "AngularAcceleration" })
            names.push_back(std::string(prefix) + quantity);
    }
    names.push_back("BatteryLevel");
    for (const char* control : { "Primary2DAxis", "DPad", "Trigger", "Grip", "IndexTouch", "ThumbTouch", "Secondary2DAxis", "IndexFinger",
             "MiddleFinger", "RingFinger", "PinkyFinger", "CombinedTrigger", "PrimaryButton", "PrimaryTouch", "SecondaryButton",
             "SecondaryTouch", "GripButton", "TriggerButton", "MenuButton", "2DAxisClick", "2DAxisTouch", "Thumbrest" })
        names.push_back(control);
    for (int button = 0; button < 20; ++button)
        names.push_back("ButtonId" + std::to_string(button));
    for (int axis = 1; axis <= 28; ++axis)
        names.push_back("AxisId" + std::to_string(axis));
    return names;
}

struct UsageTable
{
    XRFeatureUsageName usages[kXRFeatureUsageCount];

    UsageTable()
    {
        const std::vector<std::string> names = UsageNames();
        // UsageNames must give at least this many names, now 3 + 30 + 1 + 22 + 20 + 28 = 104;
        // fewer would read past its end.
        for (int index = 0; index < kXRFeatureUsageCount; ++index)
            usages[index] = MakeXRFeatureUsageName(names[index].c_str());
    }
};
}

uint32_t XRFeatureUsageId(const char* name)
{
    return XXH32(name, std::strlen(name), kUsageSeed);
}

XRFeatureUsageName MakeXRFeatureUsageName(const char* name)
{
    XRFeatureUsageName usage;
    usage.name = name;
    usage.id = XRFeatureUsageId(name);
    return usage;
}

const XRFeatureUsageName* GetXRFeatureUsageNames()
{
    // Built once, so the returned pointer stays the same between calls.
    static const UsageTable table;
    return table.usages;
}
