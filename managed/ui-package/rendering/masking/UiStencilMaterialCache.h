#pragma once
// Reference-counted stencil variants of materials: equal requests share one copy, which is
// destroyed when its last holder releases it. Main thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Material;
}

namespace VorelEngine::UI
{
// The engine's stencil operations, comparisons and colour write masks as the cache stores them.
enum UiStencilOp : int32_t
{
    StencilKeep = 0,
    StencilZero = 1,
    StencilReplace = 2,
};
enum UiStencilCompare : int32_t
{
    CompareEqual = 3,
    CompareAlways = 8,
};
enum UiColorWriteMask : int32_t
{
    WriteNoChannel = 0,
    WriteAllChannels = 15,
};

// One distinct request and the copy handed out for it.
struct UiStencilCacheEntry : OrvaneObject
{
    Material* m_BaseMaterial;
    Material* m_CopyMaterial;
    int32_t m_RefCount;         // outstanding acquisitions
    int32_t m_StencilRef;
    int32_t m_StencilOp;
    int32_t m_StencilCompare;
    int32_t m_StencilReadMask;
    int32_t m_StencilWriteMask;
    bool m_AlphaClip;           // the operation writes (not keep) and the write mask is above 0
    int32_t m_WriteChannels;

    void ctor()
    {
        m_StencilOp = StencilKeep;
        m_StencilCompare = CompareAlways;
    }
    bool Matches(Material* base, int32_t reference, int32_t operation, int32_t compare, int32_t channels, int32_t readMask, int32_t writeMask);
};

struct UiStencilMaterialCache : OrvaneObject
{
    static System::Collections::Generic::List<OrvaneObject*>* s_Entries;  // UiStencilCacheEntry, in creation order

    static void cctor();
    // The base itself for a null base, for reference 0 or less with all channels written, and
    // (with a warning) for a shader without the stencil properties; else a shared variant.
    static Material* Acquire(Material* base, int32_t reference, UiStencilOp operation, UiStencilCompare compare, int32_t colorWriteMask,
        int32_t readMask, int32_t writeMask);
    static Material* Acquire(Material* base, int32_t reference, UiStencilOp operation, UiStencilCompare compare, int32_t colorWriteMask)
    {
        return Acquire(base, reference, operation, compare, colorWriteMask, 255, 255);
    }
    // One reference back; the last destroys the copy. Null and unknown materials change nothing.
    static void Release(Material* material);
    static void ReleaseAll();
    static int32_t EntryCount();
};
}
