/*
 * Hands out copies of materials with stencil values set, one copy per distinct request, and counts
 * their holders. Acquire searches s_Entries for an equal request and otherwise builds a new entry
 * and copy. Release goes the other way, finding the entry by its copy, and destroys the copy when
 * the count reaches zero. Each copy acquired needs one Release, whereas a base material handed
 * straight back is not counted. The public methods make sure the class is initialized before they
 * touch the list.
 */
#include "managed/ui-package/rendering/masking/UiStencilMaterialCache.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Content/Shaders/UIDefaultShaderNames.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/services/logging/TextFormat.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/UiObjectDestroy.h"

namespace
{
using VorelEngine::Material;
using VorelEngine::UI::UiStencilCacheEntry;
using EntryList = System::Collections::Generic::List<OrvaneObject*>;

// Hidden, not saved, not editable, not unloaded as unused.
constexpr int32_t kCopyHideFlags = 61;
constexpr int32_t kStencilPropertyCount = 6;
// Only the number of names is checked here; their order must also match the value array in
// Acquire, which pairs the two by index.
static_assert(sizeof(UI::kStencilPropertyNames) / sizeof(UI::kStencilPropertyNames[0]) == kStencilPropertyCount, "the variant sets six stencil values");
// A prefix, the material's name and a text naming the property.
constexpr const char* kMissingPropertyFormat = "Material {0} has no {1} property; it is drawn without UI stencil masking.";
constexpr const char* kCopyNameFormat = "Stencil Id:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5} AlphaClip:{6} ({7})";

OrvaneString* Text(const char* text) { return OrvaneNewString(text); }

// Warns and answers false at the first stencil property the material's shader lacks.
bool HasStencilProperties(Material* base)
{
    for (const char* property : UI::kStencilPropertyNames)
    {
        if (base->HasProperty(Text(property)))
            continue;
        OrvaneString* message = VorelEngine::TextFormat::FormatValues(kMissingPropertyFormat, base->get_name(), Text(property));
        VorelEngine::Debug::LogWarningContext(message, base);
        return false;
    }
    return true;
}

OrvaneString* CopyName(const UiStencilCacheEntry& entry)
{
    // Follows the numbering of the placeholders, with the write mask before the read mask, the
    // reverse of their order in Acquire.
    return VorelEngine::TextFormat::FormatValues(kCopyNameFormat, entry.m_StencilRef, entry.m_StencilOp, entry.m_StencilCompare, entry.m_StencilWriteMask,
        entry.m_StencilReadMask, entry.m_WriteChannels, entry.m_AlphaClip, entry.m_BaseMaterial->get_name());
}

UiStencilCacheEntry* EntryAt(EntryList* entries, int32_t index) { return static_cast<UiStencilCacheEntry*>(entries->get_Item(index)); }
}

namespace VorelEngine::UI
{
System::Collections::Generic::List<OrvaneObject*>* UiStencilMaterialCache::s_Entries = nullptr;

// The alpha clip flag is not compared because it follows from the operation and the write mask,
// which are. All numbers are plain int32_t, so arguments in the wrong order would compile;
// channels come before the two masks.
bool UiStencilCacheEntry::Matches(Material* base, int32_t reference, int32_t operation, int32_t compare, int32_t channels, int32_t readMask, int32_t writeMask)
{
    return m_BaseMaterial == base && m_StencilRef == reference && m_StencilOp == operation && m_StencilCompare == compare && m_StencilReadMask == readMask
        && m_StencilWriteMask == writeMask && m_WriteChannels == channels;
}

void UiStencilMaterialCache::cctor() { s_Entries = EntryList::New(); }

int32_t UiStencilMaterialCache::EntryCount()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiStencilMaterialCache>());
    return s_Entries->get_Count();
}

Material* UiStencilMaterialCache::Acquire(Material* base, int32_t reference, UiStencilOp operation, UiStencilCompare compare, int32_t colorWriteMask,
    int32_t readMask, int32_t writeMask)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiStencilMaterialCache>());
    // Both conditions must hold to skip the copy: reference 0 with colour mask 0 still needs a
    // variant, since the base would go on writing colour.
    if (Object::op_Equality(base, nullptr) || (reference <= 0 && colorWriteMask == WriteAllChannels))
        return base;
    // Comes before the search, so an unsuitable shader gets no entry and each such request warns
    // again.
    if (!HasStencilProperties(base))
        return base;
    for (int32_t i = 0; i < s_Entries->get_Count(); ++i)
    {
        UiStencilCacheEntry* entry = EntryAt(s_Entries, i);
        if (entry->Matches(base, reference, operation, compare, colorWriteMask, readMask, writeMask))
        {
            ++entry->m_RefCount;
            // The copy is returned as it was made; changes to the base since then are not carried
            // over here.
            return entry->m_CopyMaterial;
        }
    }

    UiStencilCacheEntry* entry = OrvaneNew<UiStencilCacheEntry>();
    entry->ctor();
    entry->m_RefCount = 1;
    entry->m_BaseMaterial = base;
    entry->m_StencilRef = reference;
    entry->m_StencilOp = operation;
    entry->m_StencilCompare = compare;
    entry->m_StencilReadMask = readMask;
    entry->m_StencilWriteMask = writeMask;
    entry->m_WriteChannels = colorWriteMask;
    // Replace with write mask 255 gives true; Keep, or a write mask of 0, gives false. Set before
    // the name and the shader values, which read it.
    entry->m_AlphaClip = operation != StencilKeep && writeMask > 0;

    Material* copy = OrvaneNew<Material>();
    copy->ctor(base);
    copy->set_hideFlags(static_cast<HideFlags>(kCopyHideFlags));
    entry->m_CopyMaterial = copy;
    // The name is built from the entry, so its fields must be filled first. Reference 1 with
    // Replace, Always, both masks 255 and all channels starts "Stencil Id:1, Op:2, Comp:8,
    // WriteMask:255".
    copy->set_name(CopyName(*entry));
    const int32_t values[kStencilPropertyCount] = { reference, operation, compare, readMask, writeMask, colorWriteMask };
    for (int32_t i = 0; i < kStencilPropertyCount; ++i)
        copy->SetInt(Text(::UI::kStencilPropertyNames[i]), values[i]);
    // This property is optional, unlike the six above, whose absence turns the request away.
    if (copy->HasProperty(Text(::UI::kAlphaClipProperty)))
        copy->SetInt(Text(::UI::kAlphaClipProperty), entry->m_AlphaClip ? 1 : 0);
    // Set in both directions, so the result does not depend on the keyword state of the base.
    if (entry->m_AlphaClip)
        copy->EnableKeyword(Text(::UI::kAlphaClipKeyword));
    else
        copy->DisableKeyword(Text(::UI::kAlphaClipKeyword));
    // Added last, so a failure while building leaves no half-made entry for later searches to
    // find.
    s_Entries->Add(entry);
    return copy;
}

void UiStencilMaterialCache::Release(Material* material)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiStencilMaterialCache>());
    if (material == nullptr)
        return;
    for (int32_t i = 0; i < s_Entries->get_Count(); ++i)
    {
        UiStencilCacheEntry* entry = EntryAt(s_Entries, i);
        // Matched by the copy, not the base: passing the material given to Acquire does not
        // release its variant.
        if (entry->m_CopyMaterial != material)
            continue;
        if (--entry->m_RefCount == 0)
        {
            UiObjectDestroy::DestroyEditorAware(entry->m_CopyMaterial);
            entry->m_BaseMaterial = nullptr;
            // Removal shifts the later entries down, which does not matter here because the loop
            // is left at once.
            s_Entries->RemoveAt(i);
        }
        return;
    }
}

// Ignores the reference counts, so copies still in use are destroyed too. A holder that releases
// its copy afterwards finds no entry, and nothing happens.
void UiStencilMaterialCache::ReleaseAll()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiStencilMaterialCache>());
    for (int32_t i = 0; i < s_Entries->get_Count(); ++i)
    {
        UiStencilCacheEntry* entry = EntryAt(s_Entries, i);
        UiObjectDestroy::DestroyEditorAware(entry->m_CopyMaterial);
        entry->m_BaseMaterial = nullptr;
    }
    s_Entries->Clear();
}
}

using VorelEngine::UI::UiStencilCacheEntry;
using VorelEngine::UI::UiStencilMaterialCache;

ORVANE_CLASS(UiStencilCacheEntry, "VorelEngine.UI", "UiStencilCacheEntry", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_BaseMaterial, kOrvaneFieldPublic);
    ORVANE_FIELD(m_CopyMaterial, kOrvaneFieldPublic);
    ORVANE_FIELD(m_RefCount, kOrvaneFieldPublic);
    ORVANE_FIELD(m_StencilRef, kOrvaneFieldPublic);
    ORVANE_FIELD(m_StencilOp, kOrvaneFieldPublic);
    ORVANE_FIELD(m_StencilCompare, kOrvaneFieldPublic);
    ORVANE_FIELD(m_StencilReadMask, kOrvaneFieldPublic);
    ORVANE_FIELD(m_StencilWriteMask, kOrvaneFieldPublic);
    ORVANE_FIELD(m_AlphaClip, kOrvaneFieldPublic);
    ORVANE_FIELD(m_WriteChannels, kOrvaneFieldPublic);
}

ORVANE_CLASS(UiStencilMaterialCache, "VorelEngine.UI", "UiStencilMaterialCache", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(s_Entries, kOrvaneFieldPrivate);
    // Class initialization runs cctor, which creates the list; the methods above rely on that
    // before they read s_Entries.
    ORVANE_STATIC_CONSTRUCTOR(&UiStencilMaterialCache::cctor);
}
