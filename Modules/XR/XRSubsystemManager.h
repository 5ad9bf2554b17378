#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// An object the manager owns and destroys through its virtual destructor.
class IXRSubsystemObject
{
public:
    virtual ~IXRSubsystemObject() = default;
};

// A running subsystem: stopped, then destroyed, at teardown.
class IXRSubsystemInstance
{
public:
    virtual ~IXRSubsystemInstance() = default;
    virtual void Stop() = 0;
};

struct XRSubsystemDescriptorEntry
{
    core::string texts[3];
    dynamic_array<void*> items { kMemVR };  // not owned
};

// The subsystems, descriptors and providers made from registered descriptors. Nothing in this
// engine adds entries, so at shutdown only the teardown runs. Every element is allocated under
// "VR". Main thread.
class XRSubsystemManager
{
public:
    XRSubsystemManager();
    // Tears everything down, telling the managed side first when the runtime still runs.
    ~XRSubsystemManager();
    XRSubsystemManager(const XRSubsystemManager&) = delete;
    XRSubsystemManager& operator=(const XRSubsystemManager&) = delete;

    dynamic_array<XRSubsystemDescriptorEntry*>& GetDescriptorEntries() { return m_Descriptors; }
    dynamic_array<IXRSubsystemObject*>& GetOwnedObjects() { return m_Owned; }
    dynamic_array<IXRSubsystemObject*>& GetProviders() { return m_Providers; }
    dynamic_array<void*>& GetPlainEntries() { return m_Plain; }
    dynamic_array<IXRSubsystemInstance*>& GetInstances() { return m_Instances; }

private:
    dynamic_array<XRSubsystemDescriptorEntry*> m_Descriptors;
    dynamic_array<IXRSubsystemObject*> m_Owned;
    dynamic_array<IXRSubsystemObject*> m_Providers;
    dynamic_array<void*> m_Plain;  // elements not owned
    dynamic_array<IXRSubsystemInstance*> m_Instances;
};

XRSubsystemManager& GetXRSubsystemManager();
