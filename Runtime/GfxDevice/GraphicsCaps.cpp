/*
 * Holds the process-wide record of what the graphics device can do and answers questions from it.
 * A record starts with modest defaults; InitFormatUsage rebuilds its usage words, one 32-bit word
 * per graphics format, and ApplyMemoryLimits later derives the memory flags from those words, the
 * renderer and the physical memory, so it has to run after the fill. Format queries test one bit
 * of a word and, on request, walk a separate shared table of fallback formats whose entries can be
 * replaced. The shader level and the requirements check are computed from their arguments alone
 * and change no state.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Starts as the graphics-format descriptions give it.
struct FormatFallbackTable
{
    int32_t fallback[kGraphicsFormatCount];

    FormatFallbackTable()
    {
        for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
            fallback[format] = static_cast<int32_t>(GetGraphicsFormatDesc(format).fallbackFormat);
    }
};

FormatFallbackTable& GetFormatFallbackTable()
{
    // Built from the descriptions on first use, so an entry replaced through
    // SetGraphicsFormatFallback is never overwritten by the defaults afterwards.
    static FormatFallbackTable s_Table;
    return s_Table;
}

bool IsValidFormat(int32_t format)
{
    // Format 0 passes this check; callers for which 0 means "no format" test for it themselves.
    return format >= 0 && format < kGraphicsFormatCount;
}
}

int32_t GetGraphicsFormatFallback(int32_t format)
{
    return IsValidFormat(format) ? GetFormatFallbackTable().fallback[format] : 0;
}

void SetGraphicsFormatFallback(int32_t format, int32_t fallback)
{
    // Out-of-range arguments are ignored silently. A fallback of 0 is accepted and ends the chain
    // at this format.
    if (IsValidFormat(format) && IsValidFormat(fallback))
        GetFormatFallbackTable().fallback[format] = fallback;
}

GraphicsCaps::GraphicsCaps()
{
    std::memset(static_cast<void*>(&gles), 0, sizeof(gles));
    // Flags are numbered from 1 but stored from 0: flag 17 lands in featureFlags[16], which
    // Supports32BitIndices reads.
    for (int32_t flag : {2, 13, 17, 19, 20})
        featureFlags[flag - 1] = true;
    // formatUsage has no initialiser in the class, so this loop gives the words their first
    // defined values.
    for (uint32_t& usage : formatUsage)
        usage = kFormatUsageLinear | kFormatUsageBlend | kFormatUsageDefault;
    // With all bits set, these two formats pass for every usage from 0 to 31, but only until
    // InitFormatUsage, which assigns every word anew.
    formatUsage[142] = 0xFFFFFFFFu;
    formatUsage[143] = 0xFFFFFFFFu;
}

void GraphicsCaps::InitFormatUsage(uint32_t baseBits, const uint8_t textureUsage[kTextureFormatUsageTableSize],
    const bool renderTextureSupported[kRenderTextureFormatUsageTableSize])
{
    for (uint32_t& usage : formatUsage)
        usage = baseBits | kFormatUsageLinear | kFormatUsageBlend | kFormatUsageDefault;
    for (int32_t textureFormat = 0; textureFormat < kTextureFormatUsageTableSize; ++textureFormat)
    {
        const GraphicsFormatPair pair = GetGraphicsFormatsForTextureFormat(textureFormat);
        // A 0 in the pair means there is no such format. Bits are OR-ed in because several texture
        // formats may share one graphics format. The table holds bytes, so it can only add usages
        // 0 to 7; higher ones such as the MSAA bits must come from baseBits or be set afterwards.
        if (pair.linear != 0)
            formatUsage[pair.linear] |= textureUsage[textureFormat];
        if (pair.sRGB != 0)
            formatUsage[pair.sRGB] |= textureUsage[textureFormat];
    }
    for (int32_t renderTextureFormat = 0; renderTextureFormat < kRenderTextureFormatUsageTableSize; ++renderTextureFormat)
    {
        if (!renderTextureSupported[renderTextureFormat])
            continue;
        const GraphicsFormatPair pair = GetGraphicsFormatsForRenderTextureFormat(renderTextureFormat);
        if (pair.linear != 0)
            formatUsage[pair.linear] |= kFormatUsageRender;
        const bool linearOnly = renderTextureFormat == 0 || renderTextureFormat == 24;
        if (pair.sRGB != 0 && !linearOnly)
            formatUsage[pair.sRGB] |= kFormatUsageRender;
    }
}

bool GraphicsCaps::IsFormatSupported(int32_t format, int32_t usage, int32_t fallbackMode) const
{
    // The usage is a shift count for a 32-bit word, so anything outside 0 to 31 would be undefined
    // behaviour.
    if (!IsValidFormat(format) || usage < 0 || usage > 31)
        return false;
    if ((formatUsage[format] >> usage) & 1u)
        return true;
    return fallbackMode == 1 && FindSupportedCompatibleFormat(format, usage) != 0;
}

int32_t GraphicsCaps::FindSupportedCompatibleFormat(int32_t format, int32_t usage) const
{
    if (format == 0 || !IsValidFormat(format) || usage < 0 || usage > 31)
        return 0;
    // A chain that does not come back to its start may still cycle further on; the number of
    // formats bounds any chain that ends.
    int32_t candidate = format;
    for (int32_t step = 0; step < kGraphicsFormatCount; ++step)
    {
        // The starting format is tested first, so a format that has the usage is its own answer.
        if ((formatUsage[candidate] >> usage) & 1u)
            return candidate;
        const int32_t next = GetGraphicsFormatFallback(candidate);
        // Stops at the end of the chain, at a format that falls back to itself, and on a return to
        // the start.
        if (next == 0 || next == candidate || next == format)
            return 0;
        candidate = next;
    }
    return 0;
}

void GraphicsCaps::ApplyMemoryLimits(GraphicsCaps& caps)
{
    // Without a device the null renderer stands in, which leaves the Metal rule out.
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    ApplyMemoryLimitsFor(caps, GetPhysicalMemoryMB(), renderer);
    // Runs last so that the callbacks see the settled flags.
    GetGlobalCallbacks().graphicsCapsKnown.Invoke();
}

void GraphicsCaps::ApplyMemoryLimitsFor(GraphicsCaps& caps, int32_t physicalMemoryMB, int32_t renderer)
{
    // Memory the platform does not report counts as enough.
    const bool enoughMemory = physicalMemoryMB >= 450 || physicalMemoryMB == 0;
    // Needs both the shader capability and format 144 being renderable. With both, 512 MB and 4
    // render targets set both flags, 3 targets only the first, and 400 MB neither.
    if ((caps.shaderCapabilities & kShaderCapabilityLargeMemoryFormats) != 0 && (caps.formatUsage[144] & kFormatUsageRender) != 0)
    {
        caps.hasLargeMemory = enoughMemory;
        caps.hasLargeMemoryAndTargets = enoughMemory && caps.maxRenderTargets > 3;
    }
    else
    {
        caps.hasLargeMemory = false;
        caps.hasLargeMemoryAndTargets = false;
    }
    if (renderer == kGfxRendererMetal && !caps.metal[2])
        caps.hasLargeMemoryAndTargets = false;
}

void GraphicsCaps::ReleaseStrings()
{
    // CheckGraphicsRequirements quotes rendererString in its messages, so it has to run before
    // this to name the GPU.
    for (core::string* text : {&rendererString, &vendorString, &versionString1, &versionString2, &versionString})
        text->Deallocate();
}

GraphicsCaps& GetGraphicsCaps()
{
    // Lives until the program exits; created by the first caller, whichever thread it is.
    static GraphicsCaps s_Caps;
    return s_Caps;
}

bool ScriptingGraphicsCaps::IsFormatSupported(int32_t format, int32_t usage)
{
    return GetGraphicsCaps().IsFormatSupported(format, usage, 0);
}

int32_t FindFirstSupportedFormat(int32_t depthKind)
{
    // The second row repeats 94 only to fill its three columns.
    static const int32_t kCandidates[2][3] = {{90, 92, 94}, {92, 94, 94}};
    if (depthKind != 1 && depthKind != 2)
        return 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (int32_t format : kCandidates[depthKind - 1])
    {
        // Usage 3 is the kFormatUsageRender bit.
        if (caps.IsFormatSupported(format, 3, 0))
            return format;
    }
    return 94;
}

int32_t GetShaderCapabilityLevel(uint32_t features)
{
    static const int32_t kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    const uint32_t missing = ~features;
    auto hasAll = [missing](uint32_t bits) { return (missing & bits) == 0; };

    int32_t level;
    // Each mask contains all bits of the masks tested after it, so the order must stay from the
    // largest to the smallest; otherwise a smaller set would match first.
    if (hasAll(0x13DEEB))
        level = 7;
    else if (hasAll(0x1EEB))
        level = 4;
    else if (hasAll(0xEEB))
        level = 3;
    else if (hasAll(0xE3))
        level = 2;
    else if ((missing & 0x21) != 0)
        level = (missing & 0x01) != 0 ? -1 : 0;
    else
        level = 1;

    // This mask contains 0xEEB but not 0x1000, so here it lifts level 3 to 5 (shader level 45).
    if (level <= 3 && hasAll(0x10CEEB))
        level = 5;
    if (level < 6)
    {
        if (hasAll(0x131EEB))
            level = 6;
        if (hasAll(0x24000))
        {
            level = 7;
        }
        else
        {
            // Single features lift the level one step at a time.
            static const struct { int32_t level; uint32_t bits; } kRaises[] = {
                {2, 0x8}, {3, 0xC00}, {4, 0x1000}, {5, 0x104000}, {6, 0x20000}, {7, 0x40000},
            };
            for (const auto& raise : kRaises)
            {
                // One bit of a row's mask is enough, and the level jumps straight to that row's.
                // For example, 0x40021 starts at level 1, matches only the last row and ends at 7,
                // which gives 50.
                if (level < raise.level && (features & raise.bits) != 0)
                    level = raise.level;
            }
        }
    }
    // -1 marks a word without bit 0x1 that nothing above has raised; it must be replaced before it
    // indexes the table. A word of 0 thus gives 30, while a word of 1 starts at level 0 and gives
    // 20.
    if (level == -1)
        level = 2;
    return kLevels[level];
}

core::string CheckGraphicsRequirements(const GraphicsCaps& caps, int32_t renderer, bool linearColorSpace)
{
    const char* name = caps.rendererString.c_str();
    // Checked before any version, so this message wins when both fail. The null renderer is
    // exempt.
    if (!caps.supportsLinearRendering && linearColorSpace && renderer != kGfxRendererNull)
        return FormatString("Your GPU (%s) or driver doesn't support linear rendering", name);

    const int32_t major = caps.glMajorVersion;
    const int32_t minor = caps.glMinorVersion;
    // Packs the version into one number for the comparisons below, so 3.1 becomes 31; this relies
    // on a one-digit minor version.
    const int32_t version = 10 * major + minor;
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        switch (caps.glesLevel)
        {
            case 3:
            case 4:
                if (version <= 30)
                    return FormatString("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            case 1:
                if (version <= 19)
                    return FormatString("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            case 2:
                // Version 0 would also satisfy the next test, so it comes first to avoid a message
                // reporting version 0.0.
                if (version == 0)
                    return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
                if (version <= 29)
                    return FormatString("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", name, major, minor);
                break;
            // Other context levels have no minimum version and pass.
            default:
                break;
        }
        return core::string();
    }
    if (renderer == kGfxRendererOpenGLCore && version <= 30)
        return FormatString("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", name, major, minor);
    return core::string();
}
