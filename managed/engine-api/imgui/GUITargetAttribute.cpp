/*
 * Looks up, through reflection, the display mask that an attribute puts on a method, and registers
 * the attribute class with the managed runtime. The search goes from type to method to attributes
 * and gives -1 when it finds nothing.
 */
#include "managed/engine-api/imgui/GUITargetAttribute.h"

#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/imgui/IMGUIModule.h"

namespace VorelEngine
{
// A mask of -1 is also what the parameterless constructor stores, so callers cannot tell that
// attribute from a missing one.
int32_t GUITargetAttribute::GetGUITargetAttrValue(System::Type* klass, OrvaneString* methodName)
{
    using System::Reflection::BindingFlags;
    if (klass == nullptr)
        OrvaneRaiseNullReference();
    // Static methods are not matched, as only Instance is asked for.
    const BindingFlags flags = static_cast<BindingFlags>(static_cast<int32_t>(BindingFlags::Instance) | static_cast<int32_t>(BindingFlags::Public)
        | static_cast<int32_t>(BindingFlags::NonPublic));
    System::Reflection::MethodInfo* method = System::Reflection::Type_GetMethodFlags(klass, methodName, flags);
    if (method == nullptr)
        return -1;
    OrvaneArrayOf<OrvaneObject*>* attributes = method->GetCustomAttributes(true);
    if (attributes == nullptr)
        return -1;
    for (int32_t index = 0; index < attributes->Length(); ++index)
    {
        OrvaneObject* attribute = attributes->Elements()[index];
        // Compares the exact class, so an attribute derived from this one is passed over; the
        // first match wins.
        if (attribute != nullptr && attribute->klass == OrvaneClassOf<GUITargetAttribute>())
            return static_cast<GUITargetAttribute*>(attribute)->m_DisplayMask;
    }
    return -1;
}
}

ORVANE_CLASS(VorelEngine::GUITargetAttribute, "VorelEngine", "GUITargetAttribute", kIMGUIModule, System::Attribute)
{
    using VorelEngine::GUITargetAttribute;
    ORVANE_FIELD(m_DisplayMask, kOrvaneFieldPrivate);
    // The casts choose between the two ctor overloads.
    ORVANE_METHOD(".ctor", static_cast<void (GUITargetAttribute::*)()>(&GUITargetAttribute::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (GUITargetAttribute::*)(int32_t)>(&GUITargetAttribute::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetGUITargetAttrValue", &GUITargetAttribute::GetGUITargetAttrValue, kOrvaneStatic, kOrvaneNotVirtual);
}
