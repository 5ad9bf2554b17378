/*
 * Answers questions about a managed class's attributes by calling static helper methods on the
 * managed side. The three member functions go through InvokeHelper, which passes the class as its
 * System.Type and turns a missing method, a null class or a thrown exception into null. Each
 * caller then converts the result to a class, an array or a number. The manager object carries no
 * data; its pointer only marks the time in which the queries may be made.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
ManagedAttributeManager* s_Manager = nullptr;

void CreateManager(void*)
{
    // Memory and construction are separate steps: the object is built in place only if the
    // allocation succeeded, otherwise the manager stays null.
    void* memory = NewWithLabel(sizeof(ManagedAttributeManager), kMemManagedAttributeManager, 16, __FILE__, __LINE__);
    s_Manager = memory != nullptr ? new (memory) ManagedAttributeManager() : nullptr;
}

void DestroyManager(void*)
{
    // Frees the memory without running a destructor, which is enough as long as the class has no
    // members. A member that owns something would need an explicit destructor call first.
    DeleteWithLabel(s_Manager, kMemManagedAttributeManager);
    s_Manager = nullptr;
}

StaticInitRegistration s_ManagerRegistration(&CreateManager, &DestroyManager, 0);

// Calls the static helper with the class's System.Type; exceptions are logged.
ScriptingObjectPtr InvokeHelper(uint32_t slot, ScriptingClassPtr klass)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().Method(slot);
    // Checked before the invocation is built, since both the method and the class's type are
    // needed for it.
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(GetScriptingSystemTypeOfClass(klass));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // After an exception the result is discarded, so callers have one failure value to test for.
    return exception == nullptr ? result : nullptr;
}
}

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) const
{
    ScriptingObjectPtr type = InvokeHelper(kCoreAttributeHelperGetParentTypeDisallowingMultipleInclusion, klass);
    return type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr;
}

ScriptingArrayPtr ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass) const
{
    return reinterpret_cast<ScriptingArrayPtr>(InvokeHelper(kCoreAttributeHelperGetRequiredComponents, klass));
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrder(ScriptingClassPtr klass) const
{
    // The helper's answer is a boxed 32-bit integer. Null, which also stands for a missing method
    // or a null class, becomes order 0.
    ScriptingObjectPtr order = InvokeHelper(kCoreAttributeHelperGetDefaultExecutionOrderFor, klass);
    return order != nullptr ? *static_cast<const int32_t*>(UnboxScriptingValue(order)) : 0;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_Manager;
}

void GetRequiredComponentClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output)
{
    // Cleared before the manager is checked, so the caller never keeps entries of an earlier
    // query.
    output.clear();
    if (s_Manager == nullptr)
        return;
    ScriptingArrayPtr types = s_Manager->GetRequiredComponents(klass);
    const int32_t count = GetScriptingArrayLength(types);
    for (int32_t index = 0; index < count; ++index)
    {
        ScriptingObjectPtr type = *GetScriptingArrayElementPointerAddress(types, index);
        // A null element is kept as a null class so that positions match the managed array: three
        // elements with a null in the middle give three entries.
        output.push_back(type != nullptr ? GetScriptingClassFromSystemType(type) : nullptr);
    }
}
