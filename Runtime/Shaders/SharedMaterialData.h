#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Shader;
struct ShaderPassContext;
namespace Tintrix
{
class GrabPassMap;
class Pass;
class SubProgram;
struct RenderStateOverride;
}

// A tag the material overrides, with the value it gives it (both interned tag ids).
struct MaterialTagOverride
{
    int32_t tag;
    int32_t value;
};

// The built, thread-shared state of a material, held by render nodes, render loops and jobs.
// Its contents are written only while the owner holds the one reference: the owner replaces a
// shared record by a private copy before changing it.
class SharedMaterialData : public ThreadSharedObject<SharedMaterialData>
{
public:
    enum Flags : uint8_t
    {
        kBuilt = 1 << 0,
        kInstancingVariants = 1 << 1,  // the material's m_EnableInstancingVariants
        kHashesStale = 1 << 2,
        kMissingTexture = 1 << 3,      // a saved texture cannot be loaded: nothing draws with it
    };

    explicit SharedMaterialData(MemLabelId label);
    // A copy with a reference count of 1 under the source's label.
    explicit SharedMaterialData(const SharedMaterialData& source);

    // The tag's override value; 0 when the material does not override it.
    int32_t GetTagOverride(int32_t tag) const;
    // Sets or replaces the override; a value of 0 removes it. The list stays sorted by tag.
    void SetTagOverride(int32_t tag, int32_t value);
    bool IsPassDisabled(int32_t lightModeTag) const;
    void SetPassDisabled(int32_t lightModeTag, bool disabled);

    // Applies one pass with the record's values and keywords, without the material: the record's
    // keywords join the context's for this call only. grabs are the render loop's prepared grab
    // passes; outPrograms (six) receives the chosen variants; each may be null, and so may
    // override. Tintrix::ApplyPass's result.
    int32_t ApplyPass(ShaderPassContext& context, Shader* passShader, const Tintrix::Pass& pass, const Tintrix::GrabPassMap* grabs,
        Tintrix::SubProgram** outPrograms, const Tintrix::RenderStateOverride* override) const;

    Shader* shader = nullptr;           // not owned; may be the error shader or null
    ShaderPropertySheet properties;     // the built values, under the record's label
    ShaderKeywordSet keywords;
    uint32_t variantHash = 0;           // 0 while not computed
    uint32_t stateHash = 0;
    uint8_t flags = 0;
    int32_t materialID = 0;             // instance id of the owning material
    dynamic_array<int32_t> disabledPasses;          // light-mode tag ids, each once
    dynamic_array<MaterialTagOverride> tagOverrides;  // sorted by tag, one entry per tag
};
