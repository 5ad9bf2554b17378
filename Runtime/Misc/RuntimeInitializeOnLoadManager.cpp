#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord RuntimeInitializeOnLoadManager::s_TypeRecord {};

namespace
{
enum : int32_t { kFirstSceneLoadMode = 2 };

// The element at index, or null with an error when the stored index lies outside the list.
template<class T>
const T* ElementAt(const dynamic_array<T>& list, int32_t index, const char* listName)
{
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        return &list[index];
    LogFormatted(kLogModeError, 0, __LINE__, "Initialize-on-load index %d is outside %s (%d entries); the method is skipped.",
        static_cast<int>(index), listName, static_cast<int>(list.size()));
    return nullptr;
}

void RegisterSceneCallback()
{
    GetGlobalCallbacks().beforeSceneIntegration.Register(RuntimeInitializeOnLoadManager::OnSceneObjectsLoaded);
}

void UnregisterSceneCallback()
{
    GetGlobalCallbacks().beforeSceneIntegration.Unregister(RuntimeInitializeOnLoadManager::OnSceneObjectsLoaded);
}
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsVorelClass, "m_IsVorelClass");
    transfer.Align();
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_AssemblyNames(kMemManager)
    , m_NamespaceNames(kMemManager)
    , m_ClassInfos(kMemManager)
    , m_ClassMethodInfos(kMemManager)
    , m_BeforeVorelMethodExecutionOrders(kMemManager)
    , m_AfterVorelMethodExecutionOrders(kMemManager)
    , m_BeforeMethodExecutionOrders(kMemManager)
    , m_AfterMethodExecutionOrders(kMemManager)
{
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // No object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Align();
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeVorelMethodExecutionOrders, "m_BeforeVorelMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_AfterVorelMethodExecutionOrders, "m_AfterVorelMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Align();
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::OnSceneObjectsLoaded(VorelScene*, int32_t loadMode)
{
    if (loadMode == kFirstSceneLoadMode)
        ExecuteInitializeOnLoad(GetRuntimeInitializeOnLoadManager(), true);
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(RuntimeInitializeOnLoadManager* manager, bool before)
{
    if (manager == nullptr)
        return;
    // Copies: a method may change the lists while they run.
    dynamic_array<int32_t> engineMethods(before ? manager->m_BeforeVorelMethodExecutionOrders : manager->m_AfterVorelMethodExecutionOrders);
    manager->ExecuteMethods(engineMethods);
    dynamic_array<int32_t> userMethods(before ? manager->m_BeforeMethodExecutionOrders : manager->m_AfterMethodExecutionOrders);
    manager->ExecuteMethods(userMethods);
}

void RuntimeInitializeOnLoadManager::ExecuteMethods(const dynamic_array<int32_t>& methodIndexes)
{
    for (int32_t methodIndex : methodIndexes)
    {
        const ClassMethodInfo* method = ElementAt(m_ClassMethodInfos, methodIndex, "m_ClassMethodInfos");
        const ClassInfo* info = method ? ElementAt(m_ClassInfos, method->m_ClassIndex, "m_ClassInfos") : nullptr;
        const core::string* assembly = info ? ElementAt(m_AssemblyNames, info->m_AssemblyNameIndex, "m_AssemblyNames") : nullptr;
        const core::string* nameSpace = assembly ? ElementAt(m_NamespaceNames, info->m_NamespaceIndex, "m_NamespaceNames") : nullptr;
        if (nameSpace == nullptr)
            continue;
        ScriptingClassPtr klass = FindScriptingClassInAssembly(assembly->c_str(), nameSpace->c_str(), info->m_ClassName.c_str());
        ScriptingMethodPtr target = klass ? FindScriptingMethodInClass(klass, method->m_MethodName.c_str(), -1) : nullptr;
        if (target == nullptr)
            continue;
        ScriptingInvocation invocation(target);
        invocation.klass = klass;
        invocation.Invoke();
    }
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    Object* manager = GetManagerFromContext(kRuntimeInitializeOnLoadManagerSlot);
    if (manager == nullptr || !manager->IsDerivedFrom(&RuntimeInitializeOnLoadManager::s_TypeRecord))
        return nullptr;
    return static_cast<RuntimeInitializeOnLoadManager*>(manager);
}

void RegisterRuntimeInitializeOnLoadManagerType()
{
    RegisterObjectClass<RuntimeInitializeOnLoadManager>({ "RuntimeInitializeOnLoadManager", "", "Core", 300, kConcreteClass },
        { RegisterSceneCallback, nullptr, UnregisterSceneCallback });
}
