#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"

#include <cstring>
#include <string>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
const char kMaterialPrefix[] = "material.";
const uint32_t kNameMask = 0x0FFFFFFFu;
const float kZeroVector[4] = {0, 0, 0, 0};

uint32_t AttributeKind(uint32_t attribute) { return attribute >> 30; }
int32_t AttributeComponent(uint32_t attribute) { return static_cast<int32_t>((attribute >> 28) & 3u); }
int32_t AttributeName(uint32_t attribute) { return static_cast<int32_t>(attribute & kNameMask); }

Renderer* BoundRenderer(const BoundValue& bound)
{
    Object* object = bound.targetObject;
    return object != nullptr && object->GetTypeRecord()->IsDerivedFrom(&Renderer::s_TypeRecord) ? static_cast<Renderer*>(object) : nullptr;
}

// The component letter's kind and index; false for any other letter.
bool ParseComponent(char letter, RendererMaterialAnimationBinding::Kind& kind, uint32_t& component)
{
    static const char kColor[] = "rgba", kVector[] = "xyzw";
    for (uint32_t i = 0; i < 4; ++i)
    {
        if (letter == kColor[i] || letter == kVector[i])
        {
            kind = letter == kColor[i] ? RendererMaterialAnimationBinding::kColorComponent : RendererMaterialAnimationBinding::kVectorComponent;
            component = i;
            return true;
        }
    }
    return false;
}

// The value of the property in a sheet, as the attribute asks; false when the sheet lacks it.
bool ReadSheet(const ShaderPropertySheet& sheet, uint32_t attribute, float& out)
{
    const int32_t name = AttributeName(attribute);
    const uint32_t kind = AttributeKind(attribute);
    if (kind == RendererMaterialAnimationBinding::kFloatValue)
    {
        const int32_t index = sheet.FindPropertyIndex(name, kShaderPropertyFloat);
        if (index < 0)
            return false;
        out = sheet.GetFloatAt(index);
        return true;
    }
    if (kind > RendererMaterialAnimationBinding::kFloatValue)
        return false;
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropertyVector);
    if (index < 0)
        return false;
    float value[4];
    sheet.GetVectorAt(index, value);
    out = value[AttributeComponent(attribute)];
    return true;
}
}

uint32_t RendererMaterialAnimationBinding::MakeAttribute(int32_t nameID, uint32_t component, Kind kind)
{
    return (static_cast<uint32_t>(nameID) & kNameMask) | ((component & 3u) << 28) | (static_cast<uint32_t>(kind) << 30);
}

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    const size_t prefix = sizeof(kMaterialPrefix) - 1;
    if (isPPtrCurve || attribute == nullptr || std::strncmp(attribute, kMaterialPrefix, prefix) != 0)
        return false;
    const char* name = attribute + prefix;
    const char* dot = std::strchr(name, '.');
    Kind kind = kFloatValue;
    uint32_t component = 0;
    if (dot != nullptr && (dot[1] == '\0' || dot[2] != '\0' || !ParseComponent(dot[1], kind, component)))
        return false;
    const std::string propertyName = dot != nullptr ? std::string(name, dot) : std::string(name);
    FastPropertyName property;
    property.Init(propertyName.c_str());
    binding.attribute = MakeAttribute(property.index, component, kind);
    return true;
}

const TypeRecord* RendererMaterialAnimationBinding::BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const
{
    if (binding.isPPtrCurve || !target.GetTypeRecord()->IsDerivedFrom(&Renderer::s_TypeRecord))
        return nullptr;
    bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(binding.attribute));
    bound.targetObject = &target;
    return &PlainTypes::Float;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundValue& bound, float value) const
{
    Renderer* renderer = BoundRenderer(bound);
    const uint32_t attribute = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
    ShaderPropertySheet* sheet = renderer != nullptr ? renderer->EnsureCustomProperties() : nullptr;
    if (sheet == nullptr)
        return;
    const int32_t name = AttributeName(attribute);
    switch (AttributeKind(attribute))
    {
    case kVectorComponent:
        sheet->SetVectorComponent(name, AttributeComponent(attribute), value, kZeroVector, 0);
        break;
    case kColorComponent:
        sheet->SetVectorComponent(name, AttributeComponent(attribute), value, kZeroVector, kShaderPropertyFlagGamma);
        break;
    case kFloatValue:
        sheet->SetFloat(name, value, 0);
        break;
    default:
        return;
    }
    sheet->ComputeHash();
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundValue& bound) const
{
    Renderer* renderer = BoundRenderer(bound);
    if (renderer == nullptr)
        return 0.0f;
    const uint32_t attribute = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
    float value = 0.0f;
    if (renderer->m_CustomProperties != nullptr && ReadSheet(*renderer->m_CustomProperties, attribute, value))
        return value;
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Material* material = dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterialID(slot)));
        if (material == nullptr || !material->HasProperty(AttributeName(attribute)))
            continue;
        const SharedMaterialData* data = material->GetSharedMaterialData();
        if (data != nullptr && ReadSheet(data->properties, attribute, value))
            return value;
    }
    return 0.0f;
}
