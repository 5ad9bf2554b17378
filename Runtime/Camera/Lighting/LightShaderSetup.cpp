/*
 * Turns culled lights into the shader values, textures and keywords a draw needs, and sets the
 * scissor rectangle for a light. For a node, BuildNodeLightSetup sorts the light list into main,
 * pixel, vertex and SH shares and packs the result into a byte buffer; SetupForwardBaseLight or
 * SetupVertexLitLights later reads that block and writes a property sheet. Additive passes skip
 * the block and work from a single culled record. The set-ups share one table of interned property
 * ids, and PushLightBuiltins has to run after them, since it copies to the device what they left
 * in the sheet.
 */
#include "Runtime/Camera/Lighting/LightShaderSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The forward limit of four matches the components of one vector, as the base pass packs four
// lights' x, y, z and attenuation into a vector apiece. The limit of eight sizes the per-light
// name arrays.
enum { kMaxForwardVertexLights = 4, kMaxVertexLitLights = 8 };

// The property ids this file writes, interned on first use.
struct LightPropertyNames
{
    int32_t worldSpaceLightPos0, lightColor0, worldToLight, lightTexture0;
    int32_t lightPosX, lightPosY, lightPosZ, lightAtten4, vertexLightParams, probesOcclusion;
    // The forward base pass writes entries 0 to 3 of lightColors too, so both paths share those
    // names.
    int32_t lightColors[kMaxVertexLitLights], lightPositions[kMaxVertexLitLights], spotDirections[kMaxVertexLitLights], lightAttens[kMaxVertexLitLights];

    LightPropertyNames()
    {
        worldSpaceLightPos0 = Intern("_WorldSpaceLightPos0");
        lightColor0 = Intern("_LightColor0");
        worldToLight = Intern("vorel_WorldToLight");
        lightTexture0 = Intern("_LightTexture0");
        lightPosX = Intern("vorel_4LightPosX0");
        lightPosY = Intern("vorel_4LightPosY0");
        lightPosZ = Intern("vorel_4LightPosZ0");
        lightAtten4 = Intern("vorel_4LightAtten0");
        vertexLightParams = Intern("vorel_VertexLightParams");
        probesOcclusion = Intern("vorel_ProbesOcclusion");
        // The longest name built here is 20 characters plus the terminator, so 32 bytes suffice
        // while the index stays a single digit.
        char name[32];
        for (int i = 0; i < kMaxVertexLitLights; ++i)
        {
            snprintf(name, sizeof(name), "vorel_LightColor%d", i);
            lightColors[i] = Intern(name);
            snprintf(name, sizeof(name), "vorel_LightPosition%d", i);
            lightPositions[i] = Intern(name);
            snprintf(name, sizeof(name), "vorel_SpotDirection%d", i);
            spotDirections[i] = Intern(name);
            snprintf(name, sizeof(name), "vorel_LightAtten%d", i);
            lightAttens[i] = Intern(name);
        }
    }

    static int32_t Intern(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name.index;
    }
};

// The function-local static is built on the first call, so interning doesn't depend on the order
// in which globals are initialised.
const LightPropertyNames& Names()
{
    static const LightPropertyNames names;
    return names;
}

// Column 2 of local-to-world is the light's local z axis in world space. It isn't normalised here,
// so a scaled matrix gives a scaled vector.
Vector3f ForwardOf(const SharedLightData& light)
{
    return GetMatrixColumn(light.localToWorld, 2);
}

Vector3f PositionOf(const SharedLightData& light)
{
    return GetMatrixColumn(light.localToWorld, 3);
}

void SetVector(ShaderPropertySheet& sheet, int32_t name, const Vector4f& value)
{
    sheet.SetVector(name, value, 0);
}

// The w component tells the two cases apart: 0 marks a direction, 1 a position. The direction is
// negated so that it points towards the light: a light shining along (0, -1, 0) is stored as (0,
// 1, 0, 0).
void SetWorldSpaceLightPos(const SharedLightData& light, ShaderPropertySheet& sheet)
{
    if (light.type == kLightDirectional)
    {
        const Vector3f forward = ForwardOf(light);
        SetVector(sheet, Names().worldSpaceLightPos0, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        return;
    }
    const Vector3f position = PositionOf(light);
    SetVector(sheet, Names().worldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
}

// Where the light has no projection, such as a directional light without a cookie, the sheet keeps
// the matrix it already had.
void SetWorldToLight(const SharedLightData& light, ShaderPropertySheet& sheet)
{
    Matrix4x4f worldToLight;
    if (ComputeWorldToLightMatrix(light, worldToLight))
        sheet.SetMatrix(Names().worldToLight, worldToLight.m_Data, 0);
}

// Cross-fade of the light at list position e between its neighbours' weights; -1 when e is
// not strictly inside the list or the neighbours are too far apart.
float CrossFadeAt(const NodeLightEntry* entries, int32_t count, int32_t e)
{
    // This test also catches the -1 that callers pass when no light was picked for fading.
    if (e <= 0 || e >= count - 1)
        return -1.0f;
    // The list is expected in descending weight, which makes the spread positive. The cut-off of
    // 1000 equals the step GetLightRenderModeBias returns.
    const float spread = entries[e - 1].weight - entries[e + 1].weight;
    if (spread >= 1000.0f)
        return -1.0f;
    // Runs from 0, when the light is level with its successor, to 1, when it is level with its
    // predecessor. Weights 3, 2, 1 give 1 / 2.001, about 0.5. The 0.001 keeps three equal weights
    // from dividing zero by zero; they yield 0.
    const float m = (entries[e].weight - entries[e + 1].weight) / (spread + 0.001f);
    return std::clamp(m, 0.0f, 1.0f);
}

// Returns the factor by which baked occlusion dims a light. In probe mode 5 it comes from the
// renderer's own sheet; other modes, a null sheet or a missing property give 1.
float OcclusionWeight(const CulledLightRecord& light, uint32_t probeMode, const NodeLightSettings& settings)
{
    if (probeMode != 5 || settings.sheet == nullptr)
        return 1.0f;
    const int32_t offset = settings.sheet->FindVectorProperty(Names().probesOcclusion);
    if (offset < 0)
        return 1.0f;
    float occlusion[4];
    memcpy(occlusion, settings.sheet->GetValueBuffer() + offset, sizeof(occlusion));
    // A channel outside 0 to 3 means the light has no occlusion mask and counts as unoccluded. The
    // shadow fade then lifts the value towards 1: 0.3 with a fade of 0.5 gives 0.8, and 0.7 is
    // clamped to 1.
    const int32_t channel = light.occlusionMaskChannel;
    const float value = channel >= 0 && channel < 4 ? occlusion[channel] : 1.0f;
    return std::clamp(value + settings.shadowFade, 0.0f, 1.0f);
}
}

// As d is a squared ratio, 0.64 is 0.8 of the range, so the linear fade covers the last fifth. At
// d = 0.82 the base value 1 / 21.5 is halved to about 0.023. The fade factor is 1 at d = 0.64,
// which leaves no step where the branches meet.
float LightFalloffAttenuation(float d)
{
    const float a = 1.0f / (1.0f + 25.0f * d);
    if (d < 0.64f)
        return a;
    if (d > 1.0f)
        return 0.0f;
    return a * (1.0f - (d - 0.64f) / 0.36f);
}

void FillLightFalloffTable(float table[16])
{
    // Inverse squared distances in rising order, so the table climbs from about 0.079 in entry 2
    // to 0.887 in entry 14. The largest squared distance is 1 / 2.1538, about 0.46, which stays
    // below the 0.64 where the range fade begins.
    static const float kInverseSquaredDistances[13] = { 2.1538461f, 3.5f, 5.0909090f, 7.0f, 9.3333333f, 12.25f, 16.0f, 21.0f, 28.0f, 38.5f, 56.0f, 91.0f, 196.0f };
    table[0] = table[1] = table[15] = 0.0f;
    // x = 1 / sqrt(k), so x squared is 1 / k.
    for (int i = 0; i < 13; ++i)
        table[i + 2] = LightFalloffAttenuation(1.0f / kInverseSquaredDistances[i]);
}

// Unlike LightFalloffAttenuation this has no cut-off: at the full range it still returns 1 / 26.
// The squared ranges must not be zero, as they are divisors.
void LightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (1.0f + squaredDistances[i] * 25.0f / squaredRanges[i]);
}

// Modes outside 0 to 3 get no bias instead of reading past the table.
float GetLightRenderModeBias(int32_t renderMode)
{
    static const float kBias[4] = { 0.0f, 1000.0f, -1000.0f, 0.0f };
    return renderMode >= 0 && renderMode < 4 ? kBias[renderMode] : 0.0f;
}

void SetLightTypeKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    // The loop relies on the five light-type keywords having consecutive ids from spot to point
    // cookie. Clearing them first keeps a previous light's variant from staying on beside the new
    // one; types without a case end with none set.
    for (int32_t keyword = kShaderKeywordSpot; keyword <= kShaderKeywordPointCookie; ++keyword)
        keywords.Disable(keyword);
    switch (light.type)
    {
        case kLightSpot:
            keywords.Enable(kShaderKeywordSpot);
            break;
        case kLightDirectional:
            keywords.Enable(light.hasCookie ? kShaderKeywordDirectionalCookie : kShaderKeywordDirectional);
            break;
        case kLightPoint:
            keywords.Enable(light.hasCookie ? kShaderKeywordPointCookie : kShaderKeywordPoint);
            break;
        default:
            break;
    }
}

// Builds a projection for the light type and applies it after the light's own world-to-light
// transform.
bool ComputeWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& destination)
{
    Matrix4x4f projection;
    // A range of zero collapses the scale to 0 instead of dividing by zero.
    const float inverseRange = light.range > 0.0f ? 1.0f / light.range : 0.0f;
    switch (light.type)
    {
        case kLightPoint:
            // Light space is scaled so that the range becomes length 1: with range 10, a point 5
            // units away lands at distance 0.5.
            projection.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            break;
        case kLightSpot:
        {
            Matrix4x4f perspective = Matrix4x4f::identity;
            // Puts 2z / spotCotangent into w, so dividing by w gives x * spotCotangent / (2z).
            // With a cotangent of 1 and x = z = 0.4, w is 0.8 and the result 0.5, half a cookie
            // from the centre. The cotangent must not be zero.
            perspective.Get(3, 2) = 2.0f / light.spotCotangent;
            perspective.Get(3, 3) = 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            MultiplyMatrices4x4(perspective, scale, &projection);
            break;
        }
        case kLightDirectional:
        {
            // Without a cookie there is nothing to project, and returning before the
            // multiplication leaves the destination as it was.
            if (!light.hasCookie)
                return false;
            const float inverseSize = light.cookieSize > 0.0f ? 1.0f / light.cookieSize : 0.0f;
            Matrix4x4f translate, scale;
            // Scaling comes first, then the shift by half, which puts the light's axis in the
            // middle of the cookie. With size 10, x = -5 maps to 0, x = 0 to 0.5 and x = 5 to 1; z
            // is flattened to 0.
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
            MultiplyMatrices4x4(translate, scale, &projection);
            break;
        }
        default:
            return false;
    }
    MultiplyMatrices4x4(projection, light.worldToLight, &destination);
    return true;
}

void SetLightColorAndCookie(const SharedLightData& light, ShaderPropertySheet& sheet, const TextureBindInfo& cookie, const TextureBindInfo& defaultSpotCookie,
    const TextureBindInfo& defaultAttenuation, float fade)
{
    SetVector(sheet, Names().lightColor0, light.shaderConstants.color * fade);
    // Stays null for a directional light without a cookie and for the remaining types; the sheet's
    // texture is then left alone.
    const TextureBindInfo* texture = nullptr;
    if (light.type == kLightSpot)
        texture = light.hasCookie ? &cookie : &defaultSpotCookie;
    else if (light.type == kLightPoint)
        texture = light.hasCookie ? &cookie : &defaultAttenuation;
    else if (light.type == kLightDirectional && light.hasCookie)
        texture = &cookie;
    if (texture != nullptr)
        sheet.SetTextureHandle(Names().lightTexture0, texture->texture, texture->dimension, 0);
}

// Overwrites the same position, colour, matrix and texture names as the base pass, so a sheet
// describes one such light at a time and must be consumed before the next set-up.
void SetupForwardAddLight(const CulledLightRecord& record, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet, const TextureBindInfo& defaultSpotCookie,
    const TextureBindInfo& defaultAttenuation, float fade)
{
    const SharedLightData& light = *record.light;
    SetWorldSpaceLightPos(light, sheet);
    SetWorldToLight(light, sheet);
    SetLightTypeKeywords(light, keywords);
    SetLightColorAndCookie(light, sheet, record.cookieBinding, defaultSpotCookie, defaultAttenuation, fade);
}

size_t BuildNodeLightSetup(const NodeLightEntry* entries, int32_t entryCount, bool dropOffscreen, const CulledLights& lights, const NodeLightSettings& settings,
    dynamic_array<uint8_t, 16>& buffer)
{
    const uint32_t flags = settings.flags;
    const bool vertexLit = (flags & kNodeVertexLit) != 0;
    const bool lightmapped = (flags & kNodeLightmapped) != 0;
    // Three bits above the two lowest flags: flags of 20 shift down to 5, the mode that takes SH
    // and occlusion from the renderer's sheet.
    const uint32_t probeMode = (flags >> kNodeProbeModeShift) & 7u;
    const CulledLightRecord* records = lights.records.data();

    // Off-screen lights are dropped before the split, so they take up no pixel or vertex slot. The
    // positions used for cross-fading below refer to this filtered list, not to entries.
    dynamic_array<NodeLightEntry> list(kMemTempAlloc);
    for (int32_t i = 0; i < entryCount; ++i)
    {
        if (dropOffscreen && !vertexLit && records[entries[i].lightIndex].offscreen)
            continue;
        list.push_back(entries[i]);
    }
    const int32_t count = static_cast<int32_t>(list.size());

    dynamic_array<const CulledLightRecord*> pixel(kMemTempAlloc), vertex(kMemTempAlloc);
    const CulledLightRecord* mainLight = nullptr;
    float lastPixelFade = 1.0f, lastVertexFade = 1.0f;
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    // Modes 0 and 1 start from the ambient probe, modes 2 to 4 start at zero and add the
    // interpolated probes near the end.
    if ((probeMode == 0 || probeMode == 1) && settings.ambient != nullptr)
        sh = *settings.ambient;

    if (vertexLit)
    {
        // Vertex-lit nodes take the first eight lights in list order, with no main or pixel light
        // and nothing folded into SH.
        for (int32_t i = 0; i < std::min<int32_t>(count, kMaxVertexLitLights); ++i)
            vertex.push_back(&records[list[i].lightIndex]);
    }
    else
    {
        bool mainIsFirstRecord = false;
        if (lights.hasMainLight && !lights.records.empty())
        {
            // When the culling found a main light it is record 0. It serves this node if its mask
            // includes the node's layer, which must be 0 to 31 for the shift, and it has no
            // cookie. Otherwise the loop below may promote another directional light.
            const CulledLightRecord& first = records[0];
            if ((first.cullingMask & (1u << settings.layer)) != 0 && !first.hasCookie)
            {
                mainLight = &first;
                mainIsFirstRecord = true;
            }
        }
        if ((flags & kNodeNoPerObjectLights) == 0)
        {
            int32_t limitPosition = -1, lastVertexPosition = -1;
            for (int32_t k = 0; k < count; ++k)
            {
                // The main light may also be in the node's list; skipping it keeps it from being
                // counted twice.
                if (mainIsFirstRecord && list[k].lightIndex == 0)
                    continue;
                const CulledLightRecord& light = records[list[k].lightIndex];
                // With no main light yet, the first directional light that has no cookie and isn't
                // marked unimportant takes the role. It uses up no pixel slot.
                if (mainLight == nullptr && light.type == kLightDirectional && light.renderMode != kLightRenderModeNotImportant && !light.hasCookie)
                {
                    mainLight = &light;
                    continue;
                }
                const int32_t pixelCount = static_cast<int32_t>(pixel.size());
                // The limit binds auto lights alone, but lights that are neither auto nor
                // unimportant still count towards it. With a limit of 4 and three such lights
                // ahead, the first auto light is the fourth pixel light and the next one is
                // demoted. A node without an additive pass demotes them whatever their mode.
                const bool unimportant = light.renderMode == kLightRenderModeNotImportant
                    || (light.renderMode == kLightRenderModeAuto && pixelCount >= settings.pixelLightLimit) || (flags & kNodeNoAdditivePass) != 0;
                if (!unimportant)
                {
                    pixel.push_back(&light);
                    // Remembers the auto light that took the last free slot, as it is the one that
                    // swaps with its neighbours when weights change. If another mode filled that
                    // slot, no pixel fade takes place.
                    if (light.renderMode == kLightRenderModeAuto && static_cast<int32_t>(pixel.size()) == settings.pixelLightLimit)
                        limitPosition = k;
                }
                else if (!lightmapped)
                {
                    // Demoted lights fill four vertex slots, then go into SH. Directional lights
                    // go straight to SH, because the vertex slots hold positions. Without bounds
                    // the SH share is dropped, and lightmapped nodes skip demoted lights
                    // altogether.
                    if (light.type != kLightDirectional && vertex.size() < kMaxForwardVertexLights)
                    {
                        vertex.push_back(&light);
                        lastVertexPosition = k;
                    }
                    else if (settings.bounds != nullptr)
                    {
                        AddLightToSH(*settings.bounds, light, sh, 1.0f);
                    }
                }
            }
            // Softens the switch between pixel and cheaper lighting: the last auto light keeps
            // this fraction as a pixel light and the rest moves elsewhere. A fade of 0.25 on a
            // directional light puts 0.75 of it into SH.
            const float pixelFade = CrossFadeAt(list.data(), count, limitPosition);
            if (pixelFade >= 0.0f)
            {
                lastPixelFade = pixelFade;
                const CulledLightRecord& faded = records[list[limitPosition].lightIndex];
                if (!lightmapped && faded.type == kLightDirectional && settings.bounds != nullptr)
                    AddLightToSH(*settings.bounds, faded, sh, 1.0f - pixelFade);
                else if (!lightmapped && faded.type != kLightDirectional)
                {
                    // Goes to the front because SetupForwardBaseLight gives slot 0 the remaining 1
                    // - lastPixelLightFade. If four vertex lights were already chosen, the last
                    // one falls off the end.
                    vertex.insert(vertex.begin(), &faded);
                    if (vertex.size() > kMaxForwardVertexLights)
                        vertex.resize_uninitialized(kMaxForwardVertexLights);
                }
            }
            // The same fade for the last light that got a vertex slot, so that it doesn't pop when
            // it loses the slot.
            const float vertexFade = CrossFadeAt(list.data(), count, lastVertexPosition);
            if (vertexFade >= 0.0f)
                lastVertexFade = vertexFade;
        }
    }
    if ((probeMode >= 2 && probeMode <= 4) && settings.lightProbes != nullptr)
        sh.Add(*settings.lightProbes);

    // The block is the struct, the light pointers, then the float weights. Pointers come first
    // because they need the stricter alignment. The size is rounded up: 100 bytes would become
    // 112.
    const size_t lightCount = pixel.size() + vertex.size();
    // Whole 16-byte blocks, so that the next node's set-up starts aligned.
    const size_t size = (sizeof(NodeLightSetup) + lightCount * (sizeof(const CulledLightRecord*) + sizeof(float)) + 15) & ~size_t(15);
    // Callers get an offset and not a pointer, because a later append can move the buffer.
    const size_t offset = buffer.size();
    // One set-up is appended per node: growing by doubling keeps a frame's appends linear.
    if (offset + size > buffer.capacity())
        buffer.reserve(std::max(offset + size, buffer.capacity() * 2));
    buffer.resize_initialized(offset + size, 0);
    // This reference is good until the buffer next grows, so nothing below may append to it.
    NodeLightSetup& setup = *reinterpret_cast<NodeLightSetup*>(buffer.data() + offset);
    // In mode 5 the constants come from the renderer's sheet and the SH gathered above isn't used.
    if (probeMode == 5)
        GetSHConstantsFromPropertySheet(setup.sh, settings.sheet);
    else
        sh.GetShaderConstants(setup.sh);
    setup.probeMode = probeMode;
    // The block stores bare pointers to culled records, here and in the light array, so the
    // records must stay in place for as long as the set-up is read.
    setup.mainLight = mainLight;
    setup.mainLightOcclusion = mainLight != nullptr ? OcclusionWeight(*mainLight, probeMode, settings) : 1.0f;
    setup.pixelLightCount = static_cast<int32_t>(pixel.size());
    setup.vertexLightCount = static_cast<int32_t>(vertex.size());
    setup.lastPixelLightFade = lastPixelFade;
    setup.lastVertexLightFade = lastVertexFade;
    // This layout must match GetLights and GetOcclusionWeights, which find the arrays by the same
    // arithmetic: pointers right behind the struct, weights behind pixelLightCount +
    // vertexLightCount pointers.
    const CulledLightRecord** out = reinterpret_cast<const CulledLightRecord**>(&setup + 1);
    float* weights = reinterpret_cast<float*>(out + lightCount);
    size_t written = 0;
    for (const CulledLightRecord* light : pixel)
        out[written++] = light;
    for (const CulledLightRecord* light : vertex)
        out[written++] = light;
    // Weights follow the order of the pointers, so one index serves both arrays.
    for (size_t i = 0; i < lightCount; ++i)
        weights[i] = OcclusionWeight(*out[i], probeMode, settings);
    return offset;
}

void SetupForwardBaseLight(const NodeLightSetup& setup, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet, const TextureBindInfo& defaultSpotCookie,
    const TextureBindInfo& defaultAttenuation)
{
    const LightPropertyNames& names = Names();
    // Pixel lights come first in both arrays, so the vertex lights start after pixelLightCount
    // entries.
    const CulledLightRecord* const* vertexLights = setup.GetLights() + setup.pixelLightCount;
    const float* vertexWeights = setup.GetOcclusionWeights() + setup.pixelLightCount;
    const int32_t count = std::min<int32_t>(setup.vertexLightCount, kMaxForwardVertexLights);
    float x[4] = {}, y[4] = {}, z[4] = {}, attenuation[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    // Runs over the four slots even when fewer are used, so that black overwrites colours left by
    // an earlier node.
    for (int32_t i = 0; i < kMaxForwardVertexLights; ++i)
    {
        Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
        if (i < count)
        {
            const SharedLightData& light = *vertexLights[i]->light;
            const Vector3f position = PositionOf(light);
            x[i] = position.x;
            y[i] = position.y;
            z[i] = position.z;
            // Folds 25 / range² into one factor, so that 1 / (1 + squared distance * factor) gives
            // the falloff. A range of 5 yields 1; a range of 0 yields 0, meaning no falloff.
            attenuation[i] = light.range > 0.0f ? 25.0f / (light.range * light.range) : 0.0f;
            float weight = 1.0f;
            // Slot 0 takes what the faded pixel light gave up: a pixel fade of 0.3 leaves 0.7
            // here. This test comes before the one for the last slot, so with a single vertex
            // light the pixel remainder wins over the vertex fade.
            if (i == 0 && setup.lastPixelLightFade != 1.0f)
                weight = 1.0f - setup.lastPixelLightFade;
            else if (i == count - 1)
                weight = setup.lastVertexLightFade;
            color = light.shaderConstants.color * (weight * vertexWeights[i]);
        }
        SetVector(sheet, names.lightColors[i], color);
    }
    // Positions are stored by axis, with one light per component, so four lights can be evaluated
    // with vector operations.
    SetVector(sheet, names.lightPosX, Vector4f(x[0], x[1], x[2], x[3]));
    SetVector(sheet, names.lightPosY, Vector4f(y[0], y[1], y[2], y[3]));
    SetVector(sheet, names.lightPosZ, Vector4f(z[0], z[1], z[2], z[3]));
    SetVector(sheet, names.lightAtten4, Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]));
    if (count > 0)
        keywords.Enable(kShaderKeywordVertexLightOn);
    else
        keywords.Disable(kShaderKeywordVertexLightOn);

    // Zeroes colour and direction so that the sheet doesn't carry over the main light of a
    // previous node.
    if (setup.mainLight == nullptr)
    {
        SetVector(sheet, names.lightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetVector(sheet, names.worldSpaceLightPos0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    const SharedLightData& main = *setup.mainLight->light;
    // The main light is written as a direction with w = 0, without a look at its type.
    const Vector3f forward = ForwardOf(main);
    SetVector(sheet, names.worldSpaceLightPos0, Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
    SetWorldToLight(main, sheet);
    SetLightTypeKeywords(main, keywords);
    SetLightColorAndCookie(main, sheet, setup.mainLight->cookieBinding, defaultSpotCookie, defaultAttenuation, setup.mainLightOcclusion);
}

// Reads the pixel and vertex lights as one run, since they lie back to back. Array entries from
// count on stay unset, which is fine because SetVertexLightConstants reads no further than count.
void SetupVertexLitLights(const NodeLightSetup& setup, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet, const Matrix4x4f& view)
{
    const int32_t total = setup.pixelLightCount + setup.vertexLightCount;
    const int32_t count = std::min<int32_t>(total, kMaxVertexLitLights);
    const SharedLightData* lights[kMaxVertexLitLights];
    Vector4f colors[kMaxVertexLitLights];
    for (int32_t i = 0; i < count; ++i)
    {
        const CulledLightRecord& record = *setup.GetLights()[i];
        lights[i] = record.light;
        colors[i] = record.light->shaderConstants.color * (record.fade * setup.GetOcclusionWeights()[i]);
    }
    SetVertexLightConstants(count, lights, colors, keywords, sheet, view);
}

// With a count of 0 the lights and colors pointers aren't read, so a reset can pass null for both.
void SetVertexLightConstants(int32_t count, const SharedLightData* const* lights, const Vector4f* colors, ShaderKeywordSet& keywords, ShaderPropertySheet& sheet,
    const Matrix4x4f& view)
{
    const LightPropertyNames& names = Names();
    count = std::clamp<int32_t>(count, 0, kMaxVertexLitLights);
    bool anySpot = false, anyPositional = false;
    // Applies the upper 3x3 part of the view matrix. That is enough for directions; positions must
    // also add the translation from column 3.
    const auto rotate = [&view](const Vector3f& v) {
        return Vector3f(view.Get(0, 0) * v.x + view.Get(0, 1) * v.y + view.Get(0, 2) * v.z, view.Get(1, 0) * v.x + view.Get(1, 1) * v.y + view.Get(1, 2) * v.z,
            view.Get(2, 0) * v.x + view.Get(2, 1) * v.y + view.Get(2, 2) * v.z);
    };
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        SetVector(sheet, names.lightColors[i], colors[i]);
        const Vector3f forward = ForwardOf(light);
        if (light.type == kLightDirectional)
        {
            const Vector3f direction = rotate(forward);
            SetVector(sheet, names.lightPositions[i], Vector4f(-direction.x, -direction.y, -direction.z, 0.0f));
        }
        else
        {
            const Vector3f position = rotate(PositionOf(light)) + Vector3f(view.Get(0, 3), view.Get(1, 3), view.Get(2, 3));
            SetVector(sheet, names.lightPositions[i], Vector4f(position.x, position.y, position.z, 1.0f));
            anyPositional = true;
        }
        const float squaredRange = light.range * light.range;
        const float attenuation = squaredRange > 0.0f ? 25.0f / squaredRange : 0.0f;
        if (light.type == kLightSpot && light.spotAngle > 0.0f)
        {
            anySpot = true;
            const Vector3f direction = rotate(forward);
            SetVector(sheet, names.spotDirections[i], Vector4f(-direction.x, -direction.y, -direction.z, 0.0f));
            // Converts the full cone angle from degrees to radians. For 90 degrees the cosines are
            // 0.7071 at half the angle and 0.9239 at a quarter, so the inverse spread is about
            // 4.61. Then (cosine - x) * y rises from 0 at the cone's edge to 1 halfway in. A zero
            // spread falls back to 1 to avoid the division.
            const float angle = light.spotAngle / 360.0f * 2.0f * 3.1415927f;
            const float halfCos = std::cos(angle * 0.5f);
            const float quarterCos = std::cos(angle * 0.25f);
            const float spread = quarterCos - halfCos;
            SetVector(sheet, names.lightAttens[i], Vector4f(halfCos, spread != 0.0f ? 1.0f / spread : 1.0f, attenuation, squaredRange));
        }
        else
        {
            // Neutral cone values: with x = -1 and y = 1 the same expression is at least 1 for a
            // cosine of 0 or more, so the cone doesn't dim the light.
            SetVector(sheet, names.spotDirections[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
            SetVector(sheet, names.lightAttens[i], Vector4f(-1.0f, 1.0f, attenuation, squaredRange));
        }
    }
    // Unused slots turn black, which hides lights left from a longer list. Their spot directions
    // and attenuations aren't rewritten.
    for (int32_t i = count; i < kMaxVertexLitLights; ++i)
    {
        SetVector(sheet, names.lightColors[i], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        SetVector(sheet, names.lightPositions[i], Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
    SetVector(sheet, names.vertexLightParams, Vector4f(static_cast<float>(count), 0.0f, 1.0f, 0.0f));
    // One keyword at most stays on for the whole set, and spot takes precedence over point. A spot
    // light with a zero angle counts as a point light here; directional lights alone leave the
    // five off.
    for (int32_t keyword = kShaderKeywordSpot; keyword <= kShaderKeywordPointCookie; ++keyword)
        keywords.Disable(keyword);
    if (anySpot)
        keywords.Enable(kShaderKeywordSpot);
    else if (anyPositional)
        keywords.Enable(kShaderKeywordPoint);
}

// Treats the light as a directional one seen from the centre of the bounds, with one brightness
// for the whole object. The result is added to sh, so calls accumulate.
void AddLightToSH(const AABB& bounds, const CulledLightRecord& record, SphericalHarmonicsL2& sh, float weight)
{
    const SharedLightData& light = *record.light;
    const ColorRGBAf& finalColor = light.finalColor;
    Vector3f direction;
    float scale = 1.0f;
    if (light.type == kLightDirectional)
    {
        direction = -ForwardOf(light);
    }
    else
    {
        const Vector3f offset = PositionOf(light) - bounds.m_Center;
        const float squaredDistance = SqrMagnitude(offset);
        // A light sitting on the centre has no direction; the zero vector avoids dividing by zero.
        direction = squaredDistance > 1e-30f ? offset * (1.0f / std::sqrt(squaredDistance)) : Vector3f(0.0f, 0.0f, 0.0f);
        const float reach = light.type == kLightArea ? light.areaRange : light.range;
        const float squaredReach = reach * reach;
        const float squaredExtent = SqrMagnitude(bounds.m_Extent);
        // Using the larger of distance and extent keeps a light inside the bounds from flaring up.
        // With squared reach 100, squared distance 16 and squared extent 4, the falloff is 1 / (1
        // + 0.25 * 16) = 0.2.
        const float falloff = 1.0f / (1.0f + 25.0f / squaredReach * std::max(squaredDistance, squaredExtent));
        // A light whose reach is smaller than the object covers just part of it, so it is dimmed
        // by the ratio of the squares: a squared reach of 4 against a squared extent of 16 leaves
        // a quarter.
        scale = squaredReach < squaredExtent ? falloff * squaredReach / squaredExtent : falloff;
    }
    const float total = scale * weight;
    sh.AddDirectionalLight(direction, ColorRGBAf(finalColor.r * total, finalColor.g * total, finalColor.b * total, finalColor.a * total));
}

namespace
{
// Rounds the edges and derives the size from them, instead of rounding the size. In a viewport 101
// wide, x = 0.5 with width 0.5 gives edges 51 and 101, hence 50 pixels; rounding the width by
// itself would give 51 and overshoot by one.
RectInt ToPixelRect(const float rect[4], const RectInt& viewport, bool offset)
{
    float x = rect[0] * viewport.width, y = rect[1] * viewport.height;
    if (offset)
    {
        x += viewport.x;
        y += viewport.y;
    }
    const int32_t left = static_cast<int32_t>(std::lround(x));
    const int32_t bottom = static_cast<int32_t>(std::lround(y));
    const int32_t right = static_cast<int32_t>(std::lround(x + rect[2] * viewport.width));
    const int32_t top = static_cast<int32_t>(std::lround(y + rect[3] * viewport.height));
    return RectInt(left, bottom, right - left, top - bottom);
}

bool IsEmptyRect(const RectInt& rect)
{
    return rect.width <= 0 || rect.height <= 0;
}
}

void SetLightScissor(const float rects[2][4], bool stereo, const RectInt& viewport, bool offset, GfxDevice& device)
{
    if (!stereo)
    {
        device.SetScissorRect(ToPixelRect(rects[0], viewport, offset));
        return;
    }
    RectInt eyes[2] = { ToPixelRect(rects[0], viewport, offset), ToPixelRect(rects[1], viewport, offset) };
    // In this mode the second eye's rectangle moves right by half the viewport width before the
    // union is taken. With a width of 200, eyes at 10 to 30 and 15 to 35 become 10 to 30 and 115
    // to 135, merged to 10 to 135.
    if (device.GetSinglePassStereoMode() == 1)
        eyes[1].x += viewport.width / 2;
    // An empty eye is left out, as its position would otherwise stretch the union. If both are
    // empty, the second one is passed on.
    RectInt merged = IsEmptyRect(eyes[0]) ? eyes[1] : eyes[0];
    if (!IsEmptyRect(eyes[0]) && !IsEmptyRect(eyes[1]))
    {
        const int32_t left = std::min(eyes[0].x, eyes[1].x), bottom = std::min(eyes[0].y, eyes[1].y);
        const int32_t right = std::max(eyes[0].x + eyes[0].width, eyes[1].x + eyes[1].width);
        const int32_t top = std::max(eyes[0].y + eyes[0].height, eyes[1].y + eyes[1].height);
        merged = RectInt(left, bottom, right - left, top - bottom);
    }
    const RectInt both[2] = { merged, merged };
    device.SetStereoScissorRects(both);
}

// The caller must capture hadScissor and rect before SetLightScissor replaces the rectangle.
void RestoreScissor(bool hadScissor, const RectInt& rect, GfxDevice& device)
{
    if (hadScissor)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

void PushLightBuiltins(const ShaderPropertySheet& sheet, GfxDevice& device)
{
    const LightPropertyNames& names = Names();
    auto push = [&sheet, &device](int32_t name) {
        // Ids that aren't built-in have no slot on the device and are skipped. For the others, the
        // id itself packs both the kind and the device index.
        if (!IsBuiltinPropertyName(name))
            return;
        const uint32_t kind = static_cast<uint32_t>(name) & kBuiltinPropertyKindMask;
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(name) & kBuiltinPropertyIndexMask);
        const ShaderPropertyKind sheetKind = kind == kBuiltinPropertyMatrix ? kShaderPropertyMatrix : kShaderPropertyVector;
        const int32_t found = sheet.FindPropertyIndex(name, sheetKind);
        // A value the sheet lacks leaves the device's current one in place.
        if (found < 0 || kind == kBuiltinPropertyTexture)
            return;
        const uint8_t* value = sheet.GetValueBuffer() + sheet.GetValueOffset(found);
        if (kind == kBuiltinPropertyMatrix)
        {
            Matrix4x4f matrix;
            // The sheet stores values as raw bytes, so they are copied out instead of being read
            // through a cast pointer.
            std::memcpy(matrix.m_Data, value, sizeof(matrix.m_Data));
            device.SetBuiltinMatrix(index, matrix);
            return;
        }
        Vector4f vector;
        std::memcpy(&vector, value, sizeof(vector));
        device.SetBuiltinVector(index, vector);
    };
    for (int32_t name : { names.worldSpaceLightPos0, names.lightColor0, names.worldToLight, names.lightPosX, names.lightPosY, names.lightPosZ,
             names.lightAtten4, names.vertexLightParams, names.probesOcclusion })
        push(name);
    // Runs over the eight slots whichever set-up ran; names it didn't write and the sheet doesn't
    // hold drop out in push.
    for (int32_t i = 0; i < kMaxVertexLitLights; ++i)
    {
        for (int32_t name : { names.lightColors[i], names.lightPositions[i], names.spotDirections[i], names.lightAttens[i] })
            push(name);
    }
}
