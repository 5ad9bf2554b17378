#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
struct AttributeData
{
    const OrvaneClass* owner;
    std::string memberName;         // empty for the class itself
    OrvaneClass* attributeClass;
    OrvaneAttributeInitializer initializer;
};

std::mutex s_DataMutex;
std::vector<AttributeData>& Data()
{
    static std::vector<AttributeData>* data = new std::vector<AttributeData>();
    return *data;
}

// The initializer of the `occurrence`-th attribute of its class on the owner, null when it has none.
OrvaneAttributeInitializer FindInitializer(const OrvaneClass* owner, const char* memberName, const OrvaneClass* attributeClass, int32_t occurrence)
{
    std::lock_guard<std::mutex> lock(s_DataMutex);
    for (const AttributeData& data : Data())
    {
        if (data.owner != owner || data.attributeClass != attributeClass || data.memberName != (memberName != nullptr ? memberName : ""))
            continue;
        if (occurrence-- == 0)
            return data.initializer;
    }
    return nullptr;
}

OrvaneObject* MakeAttribute(OrvaneClass* attributeClass, OrvaneAttributeInitializer initializer)
{
    OrvaneObject* attribute = OrvaneNewObject(attributeClass);
    if (initializer != nullptr)
    {
        initializer(attribute);
        return attribute;
    }
    OrvaneObject* exception = nullptr;
    orvane_runtime_object_init(attribute, &exception);
    if (exception != nullptr)
        OrvaneRaise(exception);
    return attribute;
}

void Collect(std::vector<OrvaneObject*>& out, const OrvaneClass* owner, const char* memberName, OrvaneClass* const* attributes, int32_t count,
    OrvaneClass* filter)
{
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t occurrence = 0;
        for (int32_t j = 0; j < i; ++j)
            occurrence += attributes[j] == attributes[i] ? 1 : 0;
        if (filter != nullptr && !OrvaneIsAssignable(filter, attributes[i]))
            continue;
        out.push_back(MakeAttribute(attributes[i], FindInitializer(owner, memberName, attributes[i], occurrence)));
    }
}

OrvaneArrayOf<OrvaneObject*>* ToArray(const std::vector<OrvaneObject*>& attributes, OrvaneClass* filter)
{
    OrvaneClass* elementClass = filter != nullptr && !filter->isValueType ? filter : OrvaneClassOf<OrvaneObject>();
    auto* array = static_cast<OrvaneArrayOf<OrvaneObject*>*>(OrvaneNewArray(elementClass, static_cast<int64_t>(attributes.size())));
    for (size_t i = 0; i < attributes.size(); ++i)
        array->Elements()[i] = attributes[i];
    return array;
}
}

void OrvaneRegisterAttributeData(const OrvaneClass* owner, const char* memberName, OrvaneClass* attributeClass, OrvaneAttributeInitializer initializer)
{
    std::lock_guard<std::mutex> lock(s_DataMutex);
    Data().push_back(AttributeData { owner, memberName != nullptr ? memberName : "", attributeClass, initializer });
}

namespace System::Reflection
{
OrvaneClass* CustomAttributes_FilterOf(Type* attributeType)
{
    if (attributeType == nullptr)
        OrvaneRaiseArgumentNull("attributeType");
    return attributeType->_impl->klass;
}

OrvaneArrayOf<OrvaneObject*>* CustomAttributes_OfClass(OrvaneClass* klass, OrvaneClass* filter, bool inherit)
{
    std::vector<OrvaneObject*> attributes;
    for (OrvaneClass* current = klass; current != nullptr; current = inherit ? current->parent : nullptr)
        Collect(attributes, current, nullptr, current->attributes, current->attributeCount, filter);
    return ToArray(attributes, filter);
}

OrvaneArrayOf<OrvaneObject*>* CustomAttributes_OfField(const OrvaneField* field, OrvaneClass* filter)
{
    std::vector<OrvaneObject*> attributes;
    Collect(attributes, field->parent, field->name, field->attributes, field->attributeCount, filter);
    return ToArray(attributes, filter);
}

OrvaneArrayOf<OrvaneObject*>* CustomAttributes_OfMethod(const OrvaneMethod* method, OrvaneClass* filter)
{
    std::vector<OrvaneObject*> attributes;
    Collect(attributes, method->klass, method->name, method->attributes, method->attributeCount, filter);
    return ToArray(attributes, filter);
}
}

OrvaneArray* orvane_field_get_attributes(OrvaneField* field, OrvaneClass* attributeClass)
{
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<OrvaneArray*>(System::Reflection::CustomAttributes_OfField(field, attributeClass));
}
