/*
 * Makes text rendering reachable from the rest of the engine through an interface object, a frame
 * hook and a scene callback. RegisterModule_TextRendering hands the registry an initialize and a
 * cleanup function, and these two install and remove the three connections. The module object
 * holds no data of its own; the text mesh cache it serves lives behind the TextRendering
 * functions.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/TextRendering/ITextRendering.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
class TextRenderingModule : public TextRendering::ITextRendering
{
public:
    TextRendering::TextMeshEntry* GetTextMeshEntry(const TextRendering::TextMeshRequest& request) override
    {
        return TextRendering::GetTextMeshEntry(request);
    }
    Vector2f GetCursorPosition(const TextRendering::TextMeshEntry& entry, const Rectf& rect, int32_t index) override
    {
        return TextRendering::GetTextMeshCursorPosition(entry, rect, index);
    }
    int32_t GetCharacterIndex(const TextRendering::TextMeshEntry& entry, const Rectf& rect, const Vector2f& point) override
    {
        return TextRendering::GetTextMeshCharacterIndex(entry, rect, point);
    }
    void ClearTextMeshGeneratorCache() override { TextRendering::ClearTextMeshGeneratorCache(); }
    // Unlike its siblings, this goes to the font object itself, so the caller needs a live font.
    int32_t GetCharacterIndexAtWidth(TextRendering::Font& font, const char16_t* text, int32_t count, int32_t size, int32_t style, float width) override
    {
        return font.GetCharacterIndexAtWidth(text, count, size, style, width);
    }
};

TextRenderingModule* s_Module = nullptr;

void CleanupTextMeshesOncePerFrame(int32_t, bool)
{
    TextRendering::CleanupTextMeshCache();
}

// The table's hooks start at kFrameHookFirstSlot, so that constant is subtracted to get the array
// index. A reference is returned so that callers can both compare and assign the slot.
PlayerLoopFrameHook& CleanupHookSlot()
{
    return GetPlayerLoopStepTable().frameHooks[kFrameHookCleanupCachedData - kFrameHookFirstSlot];
}

// Repeated calls end in the same state: the object is created once, and the interface and hook are
// overwritten with equal values.
void InitializeTextRenderingModule()
{
    if (s_Module == nullptr)
        s_Module = NewObjectWithLabel<TextRenderingModule>(kMemFont);
    SetITextRendering(s_Module);
    CleanupHookSlot() = reinterpret_cast<PlayerLoopFrameHook>(&CleanupTextMeshesOncePerFrame);
    // A scene change drops the previous scene's texts.
    CallbackArray<>& sceneReleased = GetGlobalCallbacks().afterOldScenesUnloaded;
    // Without this test a second initialization would ask for a second registration of the same
    // function.
    if (!sceneReleased.IsRegistered(TextRendering::ClearTextMeshGeneratorCache))
        sceneReleased.Register(TextRendering::ClearTextMeshGeneratorCache);
}

void CleanupTextRenderingModule()
{
    // The slot is emptied only while it still holds this module's function, so a hook installed by
    // someone else survives.
    if (CleanupHookSlot() == reinterpret_cast<PlayerLoopFrameHook>(&CleanupTextMeshesOncePerFrame))
        CleanupHookSlot() = nullptr;
    GetGlobalCallbacks().afterOldScenesUnloaded.Unregister(TextRendering::ClearTextMeshGeneratorCache);
    if (s_Module != nullptr)
        DeleteObjectWithLabel(s_Module, kMemFont);
    // Null again, so that a later initialization creates a new object.
    s_Module = nullptr;
    SetITextRendering(nullptr);
    TextRendering::ClearTextMeshGeneratorCache();
}

const ModuleSpec kTextRenderingModuleSpec = { "TextRendering", nullptr, 0 };
}

void RegisterModule_TextRendering()
{
    GetModuleRegistry().AddModule(kTextRenderingModuleSpec, &InitializeTextRenderingModule, &CleanupTextRenderingModule);
}
