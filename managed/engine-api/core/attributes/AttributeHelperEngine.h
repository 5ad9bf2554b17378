#pragma once
// What the engine asks of the managed type system when it first uses a script class, answered
// from the custom attributes on the class and its bases up to MonoBehaviour; and the wrapper of
// the engine's boot configuration.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace VorelEngine
{
// A script class of which a game object may hold one instance.
struct OneComponentPerObjectAttribute : System::Attribute {};
// One required component type per attribute; m_Type1 and m_Type2 stay null.
struct NeedsComponentsAttribute : System::Attribute
{
    System::Type* m_Type0;
    System::Type* m_Type1;
    System::Type* m_Type2;
    void ctor(System::Type* requiredComponent) { m_Type0 = requiredComponent; }
};
// A script class that runs in edit mode.
struct RunsInEditorAttribute : System::Attribute {};
struct DefaultExecutionOrder : System::Attribute
{
    int32_t m_Order;
    void ctor(int32_t order) { m_Order = order; }
    int32_t get_order() { return m_Order; }
};

struct AttributeHelperEngine : OrvaneObject
{
    // The most basic class of the chain that carries the one-per-object attribute, or null.
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type);
    // Null when no class of the chain needs a component.
    static OrvaneArrayOf<System::Type*>* GetRequiredComponents(System::Type* type);
    static bool CheckIsEditorScript(System::Type* type);
    static int32_t GetDefaultExecutionOrderFor(System::Type* type);
    // Inherited attributes included; a null type raises NullReferenceException.
    template<class T>
    static T* GetCustomAttributeOfType(System::Type* type)
    {
        if (type == nullptr)
            OrvaneRaiseNullReference();
        OrvaneArrayOf<OrvaneObject*>* attributes = type->GetCustomAttributesOfType(System::TypeOf<T>(), true);
        if (attributes == nullptr || attributes->length == 0)
            return nullptr;
        return OrvaneCast<T>(attributes->Elements()[0]);
    }
};

struct BootConfigData : OrvaneObject
{
    void* m_BootConfigHandle;  // never zero
    void ctor(void* handle);
    static BootConfigData* WrapBootConfigData(void* handle);
};
}
