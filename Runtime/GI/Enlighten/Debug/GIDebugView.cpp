/*
 * Holds the single debug view and runs it after a camera render. A run first advances the target
 * if cycling is due, then refreshes the held texture when its key has changed, and finally draws
 * the bounds box and the overlay. The scene's GI mapping supplies the candidates afresh for each
 * step, so the view keeps only an index, an instance id and a system GUID between runs. Objects
 * are looked up by id each time, because a target or texture may have been destroyed meanwhile.
 */
#include "Runtime/GI/Enlighten/Debug/GIDebugView.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Debug/GIDebugDraw.h"
#include "Runtime/GI/Enlighten/Debug/GITextureJob.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Textures/Texture.h"

namespace
{
GIDebugView* s_View = nullptr;

void CreateFromRegistry(void*)
{
    CreateGIDebugView();
}

void DestroyFromRegistry(void*)
{
    DestroyGIDebugView();
}

StaticInitRegistration s_Registration(CreateFromRegistry, DestroyFromRegistry, 0);

struct Candidate
{
    int32_t renderer;
    Hash128 systemGuid;
};

// Keeps the mapping's order, which is what gives the view's index its meaning.
void CollectCandidates(dynamic_array<Candidate>& candidates)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (const EnlightenRendererInformation& renderer : mapping.m_Renderers)
    {
        Hash128 guid {};
        // A system id outside the list leaves the GUID zero, and the renderer still becomes a
        // candidate.
        if (renderer.systemId >= 0 && renderer.systemId < mapping.GetSystemCount())
            guid = mapping.m_Systems[size_t(renderer.systemId)].inputSystemHash;
        candidates.push_back({ renderer.renderer, guid });
    }
}

void RefreshTexture(GIDebugView& view, EnlightenRuntimeManager& manager)
{
    const Hash128 key = GetGITextureKey(manager, view.systemGuid, view.textureType);
    if (key == view.shownKey)
        return;
    // The key is cleared while the old texture goes and set once the new one is made. It is stored
    // whatever CreateGITexture returned, so the next attempt waits for a key change.
    view.shownKey = Hash128 {};
    if (Object* held = Object::IDToPointer(view.texture))
        Object::DestroySingleObject(held);
    view.texture = CreateGITexture(manager, view.systemGuid, view.textureType);
    view.shownKey = key;
}
}

bool HasGIDebugView()
{
    return s_View != nullptr;
}

GIDebugView* GetGIDebugView()
{
    return s_View;
}

void CreateGIDebugView()
{
    if (s_View == nullptr)
        s_View = NewObjectWithLabel<GIDebugView>(kMemGI);
}

void DestroyGIDebugView()
{
    DeleteObjectWithLabel(s_View, kMemGI);
    s_View = nullptr;
}

void StepGIDebugViewTarget(GIDebugView& view, int32_t step)
{
    dynamic_array<Candidate> candidates { kMemTempAlloc };
    CollectCandidates(candidates);
    const int32_t count = int32_t(candidates.size());
    if (count == 0)
        return;
    // The remainder is smaller than count either way, so one correction wraps an index that was in
    // range: with 3 candidates, 2 + 1 gives 0 and 0 - 1 gives 2. If the list has shrunk, the clamp
    // takes over: old index 9 gives 10, then 7, then 2.
    int32_t index = view.index + step % count;
    if (index >= count)
        index -= count;
    if (index < 0)
        index += count;
    view.index = std::clamp(index, 0, count - 1);
    const Candidate& chosen = candidates[size_t(view.index)];
    // If the chosen renderer is gone, the old target stays but the index has moved, so the next
    // step goes past it.
    if (Object::IDToPointer(chosen.renderer) != nullptr)
    {
        view.target = chosen.renderer;
        view.systemGuid = chosen.systemGuid;
    }
}

void RunGIDebugViewAt(GIDebugView& view, double secondsSinceStart)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (!IsPlaying() || manager == nullptr)
        return;
    if (view.enabled != 0 && view.cyclingBlocked == 0 && secondsSinceStart > view.nextTime)
    {
        // Counted from now rather than from the missed time, so a long pause leads to one step,
        // not several.
        view.nextTime = secondsSinceStart + view.interval;
        StepGIDebugViewTarget(view, 1);
    }
    // Checked after the step, so a newly chosen target is drawn in the same run.
    if (Object::IDToPointer(view.target) == nullptr)
        return;
    RefreshTexture(view, *manager);
    Texture* texture = dynamic_cast<Texture*>(Object::IDToPointer(view.texture));
    if (texture == nullptr)
        return;
    // The texture's own filter mode is put back after drawing; no return lies between the two
    // changes.
    const int32_t filterMode = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(view.filterMode);
    Object* target = Object::IDToPointer(view.target);
    if (Renderer* renderer = dynamic_cast<MeshRenderer*>(target))
    {
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        DrawBoundsBox(bounds.m_Center, bounds.m_Extent);
    }
    DrawTextureOverlay(texture, target, view.textureType, 1.0f);
    texture->SetFilterMode(filterMode);
}

void RunGIDebugView(GIDebugView& view)
{
    RunGIDebugViewAt(view, GetSecondsSinceStart());
}

// On a 1136 x 640 screen at scale 1, 1126 x 630 pixels are available. A 128 x 64 texture has
// aspect 0.5, so its height is min(563, 630) = 563 and its width 563 / 0.5 = 1126. A 64 x 64 one
// is limited by height to 630 x 630. A texture width of 0 skips the scaling and so the division.
GIDebugOverlayLayout ComputeGIDebugOverlayLayout(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight, float scale)
{
    int32_t shownWidth = textureWidth;
    int32_t shownHeight = textureHeight;
    if (scale > 0.0f && textureWidth > 0)
    {
        const int32_t availableWidth = int32_t((float(screenWidth) - 10.0f + 0.5f) * scale);
        const int32_t availableHeight = int32_t((float(screenHeight) - 10.0f + 0.5f) * scale);
        const float aspect = float(textureHeight) / float(textureWidth);
        shownHeight = std::min(int32_t(aspect * float(availableWidth)), availableHeight);
        shownWidth = aspect > 0.0f ? int32_t(float(shownHeight) / aspect) : 0;
    }
    return { RectInt(5, 5, shownWidth, shownHeight), RectInt(4, 4, shownWidth + 2, shownHeight + 2) };
}
