#include "managed/engine-api/core/attributes/AttributeHelperEngine.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using System::Type;

// The class's own attributes of type T, not inherited ones.
template<class T>
OrvaneArrayOf<OrvaneObject*>* OwnAttributes(Type* type)
{
    return type->GetCustomAttributesOfType(System::TypeOf<T>(), false);
}

// The search stops at the script base class and never looks at it or its bases.
bool IsBoundary(Type* type)
{
    return type == nullptr || type == System::TypeOf<VorelEngine::MonoBehaviour>();
}

// Visits the non-null types of every required-components attribute from type up to the
// boundary, class by class, in attribute and field order.
template<class Visit>
void ForEachRequiredType(Type* type, Visit&& visit)
{
    for (Type* current = type; !IsBoundary(current); current = current->get_BaseType())
    {
        OrvaneArrayOf<OrvaneObject*>* attributes = OwnAttributes<VorelEngine::NeedsComponentsAttribute>(current);
        for (int64_t index = 0; index < attributes->length; ++index)
        {
            auto* attribute = OrvaneCast<VorelEngine::NeedsComponentsAttribute>(attributes->Elements()[index]);
            for (Type* required : { attribute->m_Type0, attribute->m_Type1, attribute->m_Type2 })
            {
                if (required != nullptr)
                    visit(required);
            }
        }
    }
}
}

namespace VorelEngine
{
Type* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Type* type)
{
    // Walk up to the boundary, then test from the most basic class down.
    int32_t depth = 0;
    for (Type* current = type; !IsBoundary(current); current = current->get_BaseType())
        ++depth;
    for (int32_t level = depth - 1; level >= 0; --level)
    {
        Type* candidate = type;
        for (int32_t step = 0; step < level; ++step)
            candidate = candidate->get_BaseType();
        if (OwnAttributes<OneComponentPerObjectAttribute>(candidate)->length != 0)
            return candidate;
    }
    return nullptr;
}

OrvaneArrayOf<Type*>* AttributeHelperEngine::GetRequiredComponents(Type* type)
{
    int32_t count = 0;
    for (Type* current = type; !IsBoundary(current); current = current->get_BaseType())
    {
        OrvaneArrayOf<OrvaneObject*>* attributes = OwnAttributes<NeedsComponentsAttribute>(current);
        Type* base = current->get_BaseType();
        // Before anything was collected, one attribute right under the boundary gives its three fields as they are.
        if (count == 0 && attributes->length == 1 && base != nullptr && IsBoundary(base))
        {
            auto* only = OrvaneCast<NeedsComponentsAttribute>(attributes->Elements()[0]);
            OrvaneArrayOf<Type*>* three = OrvaneNewArrayOf<Type*>(3);
            three->Elements()[0] = only->m_Type0;
            three->Elements()[1] = only->m_Type1;
            three->Elements()[2] = only->m_Type2;
            return three;
        }
        for (int64_t index = 0; index < attributes->length; ++index)
        {
            auto* attribute = OrvaneCast<NeedsComponentsAttribute>(attributes->Elements()[index]);
            count += (attribute->m_Type0 != nullptr) + (attribute->m_Type1 != nullptr) + (attribute->m_Type2 != nullptr);
        }
    }
    if (count == 0)
        return nullptr;
    OrvaneArrayOf<Type*>* types = OrvaneNewArrayOf<Type*>(count);
    int32_t next = 0;
    ForEachRequiredType(type, [&](Type* required) { types->Elements()[next++] = required; });
    return types;
}

bool AttributeHelperEngine::CheckIsEditorScript(Type* type)
{
    for (Type* current = type; !IsBoundary(current); current = current->get_BaseType())
    {
        if (OwnAttributes<RunsInEditorAttribute>(current)->length != 0)
            return true;
    }
    return false;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(Type* type)
{
    DefaultExecutionOrder* attribute = GetCustomAttributeOfType<DefaultExecutionOrder>(type);
    return attribute != nullptr ? attribute->m_Order : 0;
}

void BootConfigData::ctor(void* handle)
{
    if (handle == nullptr)
        System::RaiseNew<System::ArgumentException>("A boot configuration handle must not be zero.");
    m_BootConfigHandle = handle;
}

BootConfigData* BootConfigData::WrapBootConfigData(void* handle)
{
    BootConfigData* data = OrvaneNew<BootConfigData>();
    data->ctor(handle);
    return data;
}
}

ORVANE_CLASS(VorelEngine::OneComponentPerObjectAttribute, "VorelEngine", "OneComponentPerObjectAttribute", kCoreModule, System::Attribute) {}
ORVANE_CLASS(VorelEngine::NeedsComponentsAttribute, "VorelEngine", "NeedsComponentsAttribute", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(m_Type0, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Type1, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Type2, kOrvaneFieldPublic);
}
ORVANE_CLASS(VorelEngine::RunsInEditorAttribute, "VorelEngine", "RunsInEditorAttribute", kCoreModule, System::Attribute) {}
ORVANE_CLASS(VorelEngine::DefaultExecutionOrder, "VorelEngine", "DefaultExecutionOrder", kCoreModule, System::Attribute)
{
    ORVANE_FIELD(m_Order, kOrvaneFieldPrivate);
}
ORVANE_CLASS(VorelEngine::AttributeHelperEngine, "VorelEngine", "AttributeHelperEngine", kCoreModule, System::Object)
{
    ORVANE_METHOD("GetParentTypeDisallowingMultipleInclusion", &VorelEngine::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion,
        kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetRequiredComponents", &VorelEngine::AttributeHelperEngine::GetRequiredComponents, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CheckIsEditorScript", &VorelEngine::AttributeHelperEngine::CheckIsEditorScript, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultExecutionOrderFor", &VorelEngine::AttributeHelperEngine::GetDefaultExecutionOrderFor, kOrvaneStatic, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::BootConfigData, "VorelEngine", "BootConfigData", kCoreModule, System::Object)
{
    ORVANE_FIELD(m_BootConfigHandle, kOrvaneFieldPrivate);
    ORVANE_METHOD("WrapBootConfigData", &VorelEngine::BootConfigData::WrapBootConfigData, kOrvaneStatic, kOrvaneNotVirtual);
}
