/*
 * Lets animation curves read and write blend-shape weights by channel name. GenerateBinding hashes
 * the name after the prefix into the binding, BindValue looks that hash up in the target's mesh,
 * and the index it finds travels inside the BoundValue to GetFloatValue and SetFloatValue, so a
 * bound curve does no further name search. Two static helpers translate between attribute names
 * and serialized weight paths. One shared binding object is created on registration and deleted on
 * unregistration.
 */
#include "Runtime/Animation/Bindings/BlendshapePropertyBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
const char kBlendShapePrefix[] = "blendShape.";
const char kWeightsPathPrefix[] = "m_BlendShapeWeights.Array.data[";

// Non-null exactly while a binding object exists, which is what makes a second registration do
// nothing.
BlendshapePropertyBinding* s_BlendShapeBinding = nullptr;

SkinnedMeshRenderer* AsSkinnedRenderer(Object* object)
{
    return object != nullptr && object->GetTypeRecord()->IsDerivedFrom(&SkinnedMeshRenderer::s_TypeRecord) ? static_cast<SkinnedMeshRenderer*>(object) : nullptr;
}

// The pointer field carries a channel index, not an address. Channel 0 is therefore stored as a
// null pointer and is still a valid binding, so never test targetPtr for null or dereference it.
uint32_t BoundChannel(const BoundValue& bound)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
}
}

float BlendshapePropertyBinding::GetFloatValue(const BoundValue& bound) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(bound.targetObject);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(BoundChannel(bound)) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BoundValue& bound, float value) const
{
    if (SkinnedMeshRenderer* renderer = AsSkinnedRenderer(bound.targetObject))
        renderer->SetBlendShapeWeight(BoundChannel(bound), value);
}

bool BlendshapePropertyBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    // sizeof counts the terminating zero, so 12 - 1 = 11 characters are compared and skipped;
    // "blendShape.blink" leaves "blink".
    const size_t prefix = sizeof(kBlendShapePrefix) - 1;
    if (isPPtrCurve || attribute == nullptr || std::strncmp(attribute, kBlendShapePrefix, prefix) != 0)
        return false;
    const char* name = attribute + prefix;
    binding.attribute = Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
    return true;
}

const TypeRecord* BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return nullptr;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->m_Shapes.channels;
    for (size_t index = 0; index < channels.size(); ++index)
    {
        // Channels are searched in order, so the first one wins if two share a hash.
        if (channels[index].nameHash != binding.attribute)
            continue;
        bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(index));
        bound.targetObject = &target;
        return &PlainTypes::Float;
    }
    return nullptr;
}

core::string BlendshapePropertyBinding::SerializedPathToAttribute(Object& target, const char* path)
{
    const size_t prefix = sizeof(kWeightsPathPrefix) - 1;
    if (path == nullptr || std::strncmp(path, kWeightsPathPrefix, prefix) != 0)
        return core::string();
    char* end = nullptr;
    const long index = std::strtol(path + prefix, &end, 10);
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // When end has not moved there were no digits after the bracket. The index must also lie
    // inside the current mesh's channels: with three channels, 2 is accepted while 3 and -1 give
    // the empty string.
    if (end == path + prefix || index < 0 || mesh == nullptr || static_cast<size_t>(index) >= mesh->m_Shapes.channels.size())
        return core::string();
    core::string attribute(kBlendShapePrefix);
    attribute += mesh->m_Shapes.channels[index].name;
    return attribute;
}

core::string BlendshapePropertyBinding::AttributeToSerializedPath(int32_t channel)
{
    core::string path(kWeightsPathPrefix);
    path += core::string(std::to_string(channel).c_str());
    path += "]";
    return path;
}

void RegisterBlendshapePropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_BlendShapeBinding != nullptr)
        return;
    s_BlendShapeBinding = NewObjectWithLabel<BlendshapePropertyBinding>(kMemAnimation);
    animation->RegisterBindingInterface(&SkinnedMeshRenderer::s_TypeRecord, kBlendShapeBindingKind, s_BlendShapeBinding);
}

void UnregisterBlendshapePropertyBinding()
{
    DeleteObjectWithLabel(s_BlendShapeBinding, kMemAnimation);
    // Clearing the pointer lets a later registration create a new object.
    s_BlendShapeBinding = nullptr;
}
