/*
 * Offers native plug-ins a function table and keeps the descriptors they register through it. A
 * static registration object supplies the function that enters the table in the plug-in interface
 * registry. A plug-in's call then passes a null check and reaches Register, which filters by the
 * build's enabled devices and replaces an earlier record of the same identifier.
 */
#include "Modules/XR/XRSubsystemDescriptors.h"

#include <cstring>

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Misc/Settings/BuildSettings.h"

namespace
{
StaticServiceHolder<XRSubsystemDescriptors> s_Descriptors(kMemVR, 0);

char LowerASCII(char character)
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

// Takes explicit lengths because a record's identifier may fill all 832 bytes without a
// terminator.
bool EqualIgnoringCase(const char* left, size_t leftLength, const char* right, size_t rightLength)
{
    if (leftLength != rightLength)
        return false;
    for (size_t index = 0; index < leftLength; ++index)
    {
        if (LowerASCII(left[index]) != LowerASCII(right[index]))
            return false;
    }
    return true;
}

// The identifier never runs past the record, even without a terminator.
size_t IdentifierLength(const XRSubsystemDescriptorRecord& record)
{
    return strnlen(record.bytes, XRSubsystemDescriptorRecord::kSize);
}

bool IsEnabledDevice(const char* identifier, size_t length)
{
    // Without build settings nothing counts as enabled, so a descriptor registered then is
    // dropped, not kept for later.
    const BuildSettings* settings = GetBuildSettings();
    if (settings == nullptr)
        return false;
    for (const core::string& device : settings->enabledVRDevices)
    {
        if (EqualIgnoringCase(device.c_str(), device.size(), identifier, length))
            return true;
    }
    return false;
}

void RegisterDescriptor(const XRSubsystemDescriptorRecord* record)
{
    if (record != nullptr)
        GetXRSubsystemDescriptors().Register(*record);
}

// This engine has no VR device interface to forward to.
void ForwardToVRDevice()
{
}

// Handed out by address, so it needs static storage.
XRSubsystemInterface s_Interface = { RegisterDescriptor, ForwardToVRDevice };

void RegisterXRSubsystemInterface(void*)
{
    GetPluginInterfaces()->RegisterInterfaceSplit(kXRSubsystemInterfaceGUIDHigh, kXRSubsystemInterfaceGUIDLow, &s_Interface);
}

StaticInitRegistration s_InterfaceRegistration(RegisterXRSubsystemInterface, nullptr, 0);
}

void XRSubsystemDescriptors::Register(const XRSubsystemDescriptorRecord& record)
{
    const size_t length = IdentifierLength(record);
    // Tested before the search, so a refused record leaves the stored ones untouched.
    if (!IsEnabledDevice(record.bytes, length))
        return;
    for (size_t index = 0; index < m_Records.size(); ++index)
    {
        const XRSubsystemDescriptorRecord& existing = m_Records[index];
        if (EqualIgnoringCase(existing.bytes, IdentifierLength(existing), record.bytes, length))
        {
            // One match is enough, since every registration removes its predecessor: with "a" and
            // "b" stored, registering "A" leaves "b", "A". The erase also invalidates the existing
            // reference.
            m_Records.erase(m_Records.begin() + index);
            break;
        }
    }
    m_Records.push_back(record);
}

XRSubsystemDescriptors& GetXRSubsystemDescriptors()
{
    return s_Descriptors.Get();
}
