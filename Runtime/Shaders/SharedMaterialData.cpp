/*
 * Implements the material state record that render code can hold while the material goes on
 * changing. The owner copies a shared record through the copy constructor and edits the copy, so
 * the setters here take no lock. Tag overrides form a sorted list in which 0 means absent,
 * disabled passes an unsorted list without duplicates. ApplyPass draws on the values, keywords and
 * state hash together and hands them to Tintrix::ApplyPass.
 */
#include "Runtime/Shaders/SharedMaterialData.h"

#include <algorithm>

#include "Runtime/Shaders/Tintrix/PassApplication.h"

SharedMaterialData::SharedMaterialData(MemLabelId label)
    : ThreadSharedObject<SharedMaterialData>(label)
    , properties(label)
    , disabledPasses(label)
    , tagOverrides(label)
{
}

// kMissingTexture is masked out, so a copy starts without it even when the source had it.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& source)
    : ThreadSharedObject<SharedMaterialData>(source.GetMemoryLabel())
    , properties(source.GetMemoryLabel(), source.properties)
    , keywords(source.keywords)
    , variantHash(source.variantHash)
    , stateHash(source.stateHash)
    , flags(source.flags & (kBuilt | kInstancingVariants | kHashesStale))
    , materialID(source.materialID)
    , disabledPasses(source.disabledPasses)
    , tagOverrides(source.tagOverrides)
{
    shader = source.shader;
}

int32_t SharedMaterialData::GetTagOverride(int32_t tag) const
{
    for (const MaterialTagOverride& entry : tagOverrides)
    {
        if (entry.tag == tag)
            return entry.value;
        // The list is sorted, so a larger tag ends the search: with tags 4, 14 and 17, looking for
        // 5 stops at 14.
        if (entry.tag > tag)
            break;
    }
    return 0;
}

void SharedMaterialData::SetTagOverride(int32_t tag, int32_t value)
{
    // Finds the first entry not below the tag, which is both the match and the insertion point
    // that keeps the order.
    size_t position = 0;
    while (position < tagOverrides.size() && tagOverrides[position].tag < tag)
        ++position;
    const bool present = position < tagOverrides.size() && tagOverrides[position].tag == tag;
    if (value == 0)
    {
        if (present)
            tagOverrides.erase(tagOverrides.begin() + position);
        // Removing a tag that is not in the list does nothing.
        return;
    }
    if (present)
        tagOverrides[position].value = value;
    else
        tagOverrides.insert(tagOverrides.begin() + position, MaterialTagOverride { tag, value });
}

bool SharedMaterialData::IsPassDisabled(int32_t lightModeTag) const
{
    for (int32_t tag : disabledPasses)
    {
        if (tag == lightModeTag)
            return true;
    }
    return false;
}

void SharedMaterialData::SetPassDisabled(int32_t lightModeTag, bool disabled)
{
    for (size_t i = 0; i < disabledPasses.size(); ++i)
    {
        if (disabledPasses[i] != lightModeTag)
            continue;
        if (!disabled)
            disabledPasses.erase(disabledPasses.begin() + i);
        // Stopping at the first match is enough because a tag is stored once; it also avoids
        // stepping on after the erase has shifted the entries.
        return;
    }
    if (disabled)
        disabledPasses.push_back(lightModeTag);
}

int32_t SharedMaterialData::ApplyPass(ShaderPassContext& context, Shader* passShader, const Tintrix::Pass& pass, const Tintrix::GrabPassMap* grabs,
    Tintrix::SubProgram** outPrograms, const Tintrix::RenderStateOverride* override) const
{
    // Kept to restore the context afterwards, as removing the record's keywords would also drop
    // those the context already had.
    const ShaderKeywordSet savedKeywords = context.keywords;
    context.keywords.Add(keywords);
    Tintrix::SubProgram* programs[Tintrix::kPassStageCount] = {};
    const int32_t result = Tintrix::ApplyPass(pass, static_cast<int32_t>(stateHash), &properties, context, passShader, grabs, programs, override);
    if (outPrograms != nullptr)
        std::copy(programs, programs + Tintrix::kPassStageCount, outPrograms);
    context.keywords = savedKeywords;
    return result;
}
