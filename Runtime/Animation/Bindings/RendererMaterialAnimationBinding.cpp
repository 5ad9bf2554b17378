/*
 * Animates individual shader properties of a renderer. GenerateBinding packs a property's name
 * index, component and kind into one 32-bit attribute, BindValue carries it in the bound pointer,
 * and DecodeAttribute unpacks it on each access. Writes go to the renderer's own property sheet
 * and leave its materials untouched. Reads try that sheet first and then the materials in slot
 * order. A written emission colour is also passed on to real-time GI.
 */
#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"

#include <cstring>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/RendererAnimationBinding.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
typedef RendererMaterialAnimationBinding Binding;

const char kMaterialPrefix[] = "material.";

// An unpacked attribute: the property name's index, a component from 0 to 3, and one of the
// binding's kind constants. The component has no effect for plain floats.
struct MaterialProperty
{
    int32_t name;
    int32_t component;
    uint32_t kind;
};

MaterialProperty DecodeAttribute(const BoundValue& bound)
{
    const uint32_t attribute = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
    // Mirrors the packing in GenerateBinding, so the two must change together. Masking with 3
    // keeps the component a valid index into a four-float vector.
    return { static_cast<int32_t>(attribute & Binding::kNameMask), static_cast<int32_t>((attribute >> Binding::kComponentShift) & 3u),
        attribute >> Binding::kKindShift };
}

// The component letter's index and kind; false for any other letter.
bool DecodeComponent(char letter, int32_t& component, uint32_t& kind)
{
    // The position in either string is the component, so "g" and "y" both give 1 and only the kind
    // differs.
    const char* const colors = "rgba";
    const char* const vectors = "xyzw";
    for (int32_t index = 0; index < 4; ++index)
    {
        if (letter == colors[index] || letter == vectors[index])
        {
            component = index;
            kind = letter == colors[index] ? Binding::kColorComponent : Binding::kVectorComponent;
            return true;
        }
    }
    return false;
}

// The property's value in the sheet; false when the sheet lacks it.
bool ReadSheet(const ShaderPropertySheet& sheet, const MaterialProperty& property, float& value)
{
    if (property.kind == Binding::kFloat)
    {
        const int32_t index = sheet.FindPropertyIndex(property.name, kShaderPropertyFloat);
        if (index < 0)
            return false;
        value = sheet.GetFloatAt(index);
        return true;
    }
    // The kind comes from raw bits, so a value that matches no known kind is treated as not found.
    if (property.kind != Binding::kVectorComponent && property.kind != Binding::kColorComponent)
        return false;
    // Colours and vectors share the vector type in the sheet, so one lookup serves both.
    const int32_t index = sheet.FindPropertyIndex(property.name, kShaderPropertyVector);
    if (index < 0)
        return false;
    float vector[4];
    sheet.GetVectorAt(index, vector);
    value = vector[property.component];
    return true;
}

// An animated emission colour of a renderer in a real-time lightmap reaches real-time GI.
void SendEmissionToGI(Renderer& renderer, const ShaderPropertySheet& sheet, int32_t name)
{
    static FastPropertyName emission;
    // The name is looked up on first use only; the static keeps its index for later calls.
    if (emission.index < 0)
        emission.Init("_EmissionColor");
    IEnlighten* gi = GetIEnlighten();
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropertyVector);
    if (name != emission.index || gi == nullptr || renderer.m_LightmapIndexDynamic == kNoLightmap || index < 0)
        return;
    float colour[4];
    // The whole colour is sent although the curve wrote one component, because the sheet already
    // holds the other three.
    sheet.GetVectorAt(index, colour);
    gi->UpdateRendererEmission(&renderer, colour);
}

bool ReadMaterial(Material& material, const MaterialProperty& property, float& value)
{
    SharedMaterialData* data = material.EnsurePropertiesUpToDate();
    if (data == nullptr)
        return false;
    const bool found = ReadSheet(data->properties, property, value);
    // The shared data is released only after the value has been copied out of the sheet it
    // contains.
    data->Release();
    return found;
}
}

float RendererMaterialAnimationBinding::GetFloatValue(const BoundValue& bound) const
{
    Renderer* renderer = GetBoundRenderer(bound);
    if (renderer == nullptr)
        return 0.0f;
    const MaterialProperty property = DecodeAttribute(bound);
    float value = 0.0f;
    // An own sheet that lacks this property does not end the search; the materials are still
    // asked.
    if (renderer->m_CustomProperties != nullptr && ReadSheet(*renderer->m_CustomProperties, property, value))
        return value;
    for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Material* material = PPtr<Material>(renderer->GetMaterialID(slot));
        // An empty slot, or a material without the property, is passed over and the next slot is
        // tried.
        if (material != nullptr && ReadMaterial(*material, property, value))
            return value;
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundValue& bound, float value) const
{
    Renderer* renderer = GetBoundRenderer(bound);
    if (renderer == nullptr)
        return;
    const MaterialProperty property = DecodeAttribute(bound);
    // Creates the renderer's own sheet if it has none, so that animating one renderer does not
    // alter materials shared with others.
    ShaderPropertySheet* sheet = renderer->EnsureCustomProperties();
    if (sheet == nullptr)
        return;
    // Starting values for a vector the sheet does not hold yet: writing 0.75 to y of a new
    // property gives (0, 0.75, 0, 0).
    const float zero[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    switch (property.kind)
    {
    case kVectorComponent:
        sheet->SetVectorComponent(property.name, property.component, value, zero, 0);
        break;
    case kColorComponent:
        // Colours carry the gamma flag, plain vectors do not; that is why the two kinds are kept
        // apart in the attribute.
        sheet->SetVectorComponent(property.name, property.component, value, zero, kShaderPropertyFlagGamma);
        // Must follow the write, since the colour passed to GI is read back from the sheet.
        SendEmissionToGI(*renderer, *sheet, property.name);
        break;
    case kFloat:
        sheet->SetFloat(property.name, value, 0);
        break;
    default:
        // An unknown kind changed nothing, so the hash stays valid.
        return;
    }
    // The hash covers the sheet's contents and has to be renewed after each change.
    sheet->ComputeHash();
}

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    if (isPPtrCurve || attribute == nullptr || std::strncmp(attribute, kMaterialPrefix, sizeof(kMaterialPrefix) - 1) != 0)
        return false;
    const char* name = attribute + sizeof(kMaterialPrefix) - 1;
    const char* dot = std::strchr(name, '.');
    int32_t component = 0;
    uint32_t kind = kFloat;
    // The checks run in this order so that dot[2] is read only when dot[1] is not the terminator.
    // "_Color." fails the first, "_Color.rg" the second and "_Color.q" the third.
    if (dot != nullptr && (dot[1] == '\0' || dot[2] != '\0' || !DecodeComponent(dot[1], component, kind)))
        return false;
    FastPropertyName property;
    // With a suffix, only the part before the dot is the name; the temporary string lives until
    // Init returns.
    property.Init(dot != nullptr ? core::string(name, static_cast<size_t>(dot - name)).c_str() : name);
    // The name index takes the low bits, with the component and then the kind above it. The mask
    // keeps the index from spilling into them.
    binding.attribute = (static_cast<uint32_t>(property.index) & kNameMask) | (static_cast<uint32_t>(component) << kComponentShift) | (kind << kKindShift);
    return true;
}

const TypeRecord* RendererMaterialAnimationBinding::BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const
{
    if (binding.isPPtrCurve != 0 || !target.IsDerivedFrom(&Renderer::s_TypeRecord))
        return nullptr;
    bound.targetObject = &target;
    // The attribute is stored as an integer, not an address. Whether a material has the property
    // is not checked here; a missing one simply reads as 0.
    bound.targetPtr = reinterpret_cast<void*>(uintptr_t(binding.attribute));
    return &PlainTypes::Float;
}
