#include "Modules/XR/XRSubsystemManager.h"

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
StaticServiceHolder<XRSubsystemManager> s_Manager(kMemVR, 0);

template<class T>
void DeleteAll(dynamic_array<T*>& list)
{
    for (T* element : list)
        DeleteObjectWithLabel(element, kMemVR);
    list.clear();
}
}

XRSubsystemManager::XRSubsystemManager()
    : m_Descriptors(kMemDynamicArray), m_Owned(kMemDynamicArray), m_Providers(kMemDynamicArray), m_Plain(kMemDynamicArray), m_Instances(kMemDynamicArray)
{
}

// The managed instances go before the native ones they wrap, the managed descriptors after the
// providers; without a runtime there is no managed side to tell.
XRSubsystemManager::~XRSubsystemManager()
{
    if (GetMonoManager() != nullptr)
        InvokeClearManagedInstances();
    for (IXRSubsystemInstance* instance : m_Instances)
    {
        instance->Stop();
        DeleteObjectWithLabel(instance, kMemVR);
    }
    m_Instances.clear();
    DeleteAll(m_Descriptors);
    DeleteAll(m_Providers);
    m_Plain.clear();
    if (GetMonoManager() != nullptr)
        InvokeClearManagedDescriptors();
    DeleteAll(m_Owned);
}

XRSubsystemManager& GetXRSubsystemManager()
{
    return s_Manager.Get();
}
