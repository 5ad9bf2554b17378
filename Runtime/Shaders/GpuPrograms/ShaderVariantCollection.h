#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

class Shader;

// Shader variants to prepare before they are first drawn: per shader, the keyword sets and light
// modes whose passes are applied and drawn once, so that the device builds their programs ahead
// of the frames that need them. Main thread only.
class ShaderVariantCollection
{
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        int32_t lightMode = 0;   // ShaderLightMode 0-14; others are never warmed up
    };

    // Adds a variant of the shader; one already listed for it is not added again.
    void AddVariant(Shader* shader, const ShaderKeywordSet& keywords, int32_t lightMode);
    size_t GetShaderCount() const { return m_Variants.size(); }
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Applies every listed variant's passes and draws each once with a zeroed triangle, inside a
    // device frame (begun here when none is open, nothing when the device cannot render). Only
    // the first call does anything; the null device draws nothing.
    void WarmUp();

private:
    typedef std::vector<Variant, stl_allocator<Variant, kMemShader> > VariantList;
    struct ShaderOrder
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
    };
    typedef std::map<PPtr<Shader>, VariantList, ShaderOrder, stl_allocator<std::pair<const PPtr<Shader>, VariantList>, kMemShader> > VariantMap;

    VariantMap m_Variants;
    bool m_WarmedUp = false;
};
