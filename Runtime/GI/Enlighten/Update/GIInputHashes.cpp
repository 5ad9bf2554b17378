/*
 * Reduces materials, matrices and vectors to 128-bit hashes that tell whether a GI input has
 * changed. Each feed replaces the running hash, so both the order of the feeds and the way the
 * bytes are split between them shape the result: eight bytes fed at once differ from two feeds of
 * four. Callers that must agree on a hash have to make the same feeds.
 */
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/SortedHashSet.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Hash/SpookyHash.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
void FeedName(Hash128& hash, int32_t name)
{
    // Hashes the text, so the result does not depend on the number the name happens to have.
    const char* text = FastPropertyName::GetName(name);
    FeedHash128(hash, text, std::strlen(text));
}

Hash128 HashTexEnv(int32_t name, const VorelTexEnv& texEnv)
{
    Hash128 item = ZeroHash128();
    FeedName(item, name);
    FeedHashValue(item, texEnv.m_Scale);
    FeedHashValue(item, texEnv.m_Offset);
    // The texture contributes its wrap and filter modes; an empty slot ends after name, scale and
    // offset.
    if (const Texture* texture = texEnv.m_Texture)
    {
        const GLTextureSettings& settings = texture->GetSettings();
        FeedHashValue(item, settings.m_WrapU);
        FeedHashValue(item, settings.m_WrapV);
        FeedHashValue(item, settings.m_WrapW);
        FeedHashValue(item, settings.m_FilterMode);
    }
    return item;
}

template<class Value>
Hash128 HashNamedValue(int32_t name, const Value& value)
{
    Hash128 item = ZeroHash128();
    FeedName(item, name);
    FeedHashValue(item, value);
    return item;
}

float CurrentAlbedoBoost()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
}
}

void FeedHash128(Hash128& hash, const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

Hash128 ZeroHash128()
{
    Hash128 hash;
    hash.hashData.u64[0] = 0;
    hash.hashData.u64[1] = 0;
    return hash;
}

Hash128 CombineHash128(const Hash128& seed, const Hash128& a, const Hash128& b)
{
    Hash128 hash = seed;
    FeedHash128(hash, a.hashData.bytes, 16);
    FeedHash128(hash, b.hashData.bytes, 16);
    return hash;
}

int32_t QuantizeGIValue(float value)
{
    // The cast cuts toward zero after 0.5 is added: 0.0026 gives 3.1 and then 3, -0.002 gives -1.5
    // and then -1. The product must fit an int32, so the value has to stay below about 2.1 million
    // in magnitude.
    return static_cast<int32_t>(value * 1000.0f + 0.5f);
}

Hash128 HashQuantizedMatrix(const Matrix4x4f& matrix)
{
    int32_t quantised[16];
    for (int32_t i = 0; i < 16; ++i)
        quantised[i] = QuantizeGIValue(matrix.m_Data[i]);
    Hash128 hash = ZeroHash128();
    FeedHash128(hash, quantised, sizeof(quantised));
    return hash;
}

Hash128 HashQuantizedVector3(const Vector3f& vector)
{
    const int32_t quantised[3] = { QuantizeGIValue(vector.x), QuantizeGIValue(vector.y), QuantizeGIValue(vector.z) };
    Hash128 hash = ZeroHash128();
    FeedHash128(hash, quantised, sizeof(quantised));
    return hash;
}

Hash128 HashMaterialForGI(const Material* material)
{
    if (material == nullptr)
        return ZeroHash128();
    const VorelPropertySheet& saved = material->GetSavedProperties();
    dynamic_array<Hash128> items { kMemTempAlloc };
    items.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
    for (const auto& entry : saved.m_TexEnvs)
        items.push_back(HashTexEnv(entry.first, entry.second));
    for (const auto& entry : saved.m_Floats)
        items.push_back(HashNamedValue(entry.first, entry.second));
    for (const auto& entry : saved.m_Colors)
        items.push_back(HashNamedValue(entry.first, entry.second));
    // Each property has its own hash by now; sorting them removes the order in which the maps
    // yield their entries.
    std::sort(items.begin(), items.end(), Hash128Less);

    Hash128 hash = ZeroHash128();
    // With no properties this feeds zero bytes, which is still a step of the chain.
    FeedHash128(hash, items.data(), items.size() * sizeof(Hash128));
    FeedHashValue(hash, material->GetLightmapFlags());
    const core::string& keywords = material->GetShaderKeywords();
    FeedHash128(hash, keywords.c_str(), keywords.size());
    // Colour space and albedo boost are global, so a change of either reaches the hash of every
    // non-null material.
    FeedHashValue(hash, GetActiveColorSpace());
    FeedHashValue(hash, CurrentAlbedoBoost());
    return hash;
}

bool IsRealtimeEmissive(const Material& material)
{
    // Bit 0 set and bit 2 clear: flags 3 pass, flags 5 do not.
    return (material.GetLightmapFlags() & 5u) == 1u;
}

bool IsBakedEmissive(const Material& material)
{
    // Bit 1 set and bit 2 clear: flags 3 pass here too, flags 6 do not.
    return (material.GetLightmapFlags() & 6u) == 2u;
}
