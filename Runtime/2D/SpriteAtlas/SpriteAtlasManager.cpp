/*
 * Matches sprites to atlases through shared tag strings. Resolving a sprite searches the
 * registered atlases; a miss parks the sprite's id under its tags and marks a request, which a
 * later FrameUpdate passes to managed code. Registering an atlas closes the loop by binding the
 * sprites parked under its tag. Atlases and sprites are kept as instance ids and resolved again
 * when used, so a destroyed object shows up as null. The process-wide instance is driven through a
 * player loop slot that the constructor fills.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Hash/XXHash32.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// The first two are indices for GetCoreScriptingClasses().Method; where that gives null, the
// managed call is skipped. The last is an index into nativeSteps and has to follow the default
// loop.
enum : uint32_t
{
    kCoreSpriteAtlasManagerRequestAtlas = 303,
    kCoreSpriteAtlasManagerPostRegisteredAtlas = 304,
    // "EarlyUpdate/SpriteAtlasManagerUpdate" in the default loop.
    kPlayerLoopStepSpriteAtlasManagerUpdate = 36,
};

// 0 means free. The lock guards the creation of the manager, not its use.
std::atomic<int64_t> s_CreationLock { 0 };
std::atomic<SpriteAtlasManager*> s_Manager { nullptr };

// Reads s_Manager on each run, so the step does nothing before a manager is published or after it
// is taken down.
void FrameUpdateStep()
{
    if (SpriteAtlasManager* manager = s_Manager.load(std::memory_order_acquire))
        manager->FrameUpdate();
}

void DestroyManager(void*)
{
    // Cleared only while it still holds this step, so a function that other code put there stays.
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepSpriteAtlasManagerUpdate];
    if (step == FrameUpdateStep)
        step = nullptr;
    // The exchange empties s_Manager before the object is deleted, so later loads get null rather
    // than the old pointer.
    DeleteObjectWithLabel(s_Manager.exchange(nullptr, std::memory_order_acq_rel), kMemSpriteAtlas);
}

void CreateManager(void*)
{
    GetSpriteAtlasManager();
}

StaticInitRegistration s_ManagerRegistration(CreateManager, DestroyManager, 0);

// Looks up without inserting, unlike operator[], so a missed tag leaves no empty list behind.
template<class Map>
dynamic_array<InstanceID>* Find(Map& map, const core::string& tag)
{
    const auto found = map.find(tag);
    return found == map.end() ? nullptr : &found->second;
}

// Compares by byte value, so "Zoo" comes before "alpha". Requests go out in this order.
bool TagLess(const core::string& a, const core::string& b)
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

// unique drops only neighbouring repeats, hence the sort: 7, 3, 7 becomes 3, 7, 7 and then 3, 7.
// The lowest id ends up in front, which ResolveAtlasForSprite relies on.
void SortDistinct(dynamic_array<InstanceID>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.resize_uninitialized(static_cast<size_t>(std::unique(ids.begin(), ids.end()) - ids.begin()));
}
}

size_t AtlasTagHash::operator()(const core::string& tag) const
{
    return XXHash32(tag.c_str(), tag.size(), 0x8f37154b);
}

SpriteAtlasManager& GetSpriteAtlasManager()
{
    // Pairs with the release store below: whoever sees the pointer also sees a fully constructed
    // manager.
    SpriteAtlasManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    int64_t expected = 0;
    while (!s_CreationLock.compare_exchange_weak(expected, -15, std::memory_order_acquire))
    {
        // A failed exchange writes the value it found into expected. Without the reset the next
        // try would compare against -15, match the held lock and enter as well.
        expected = 0;
        std::this_thread::yield();
    }
    // Another thread may have created the manager during the wait, so the pointer is checked
    // again. Relaxed is enough here, since taking the lock already orders this load after the
    // previous owner's store.
    manager = s_Manager.load(std::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = NewObjectWithLabel<SpriteAtlasManager>(kMemSpriteAtlas);
        s_Manager.store(manager, std::memory_order_release);
    }
    s_CreationLock.store(0, std::memory_order_release);
    return *manager;
}

SpriteAtlasManager::SpriteAtlasManager()
{
    // Each instance installs the same step, but the step updates only the one in s_Manager. An
    // instance made elsewhere needs its FrameUpdate called directly.
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepSpriteAtlasManagerUpdate] = FrameUpdateStep;
}

void SpriteAtlasManager::Register(InstanceID atlasID)
{
    SpriteAtlas* atlas = PPtr<SpriteAtlas>(atlasID);
    if (atlas == nullptr)
        return;
    const core::string& tag = atlas->m_Tag;
    // Creates an empty list for a new tag, or returns the existing one, which may already hold
    // other atlases with the same tag.
    dynamic_array<InstanceID>& atlases = m_AtlasesByTag.try_emplace(tag, kMemSpriteAtlas).first->second;
    atlases.push_back(atlasID);
    SortDistinct(atlases);

    const auto waiting = m_WaitingSprites.find(tag);
    if (waiting != m_WaitingSprites.end())
    {
        // Binding tells users, who may ask again; the list is taken out first.
        dynamic_array<InstanceID> sprites(std::move(waiting->second));
        m_WaitingSprites.erase(waiting);
        // A sprite destroyed while waiting resolves to null and is skipped. One that waits under
        // several tags stays listed under the others.
        for (InstanceID spriteID : sprites)
        {
            if (Sprite* sprite = PPtr<Sprite>(spriteID))
                sprite->BindSpriteAtlas(atlas);
        }
    }

    // Managed code is told last, when the index and the waiting sprites are already up to date, so
    // an exception from the callback undoes neither.
    ScriptingInvocation invocation(GetCoreScriptingClasses().Method(kCoreSpriteAtlasManagerPostRegisteredAtlas));
    if (invocation.method == nullptr)
        return;
    // Turned off because the exception is logged below with its own prefix and the atlas id.
    invocation.logExceptions = false;
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(atlas));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingException(exception, atlasID, "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.");
}

SpriteAtlas* SpriteAtlasManager::ResolveAtlasForSprite(InstanceID spriteID)
{
    Sprite* sprite = PPtr<Sprite>(spriteID);
    if (sprite == nullptr)
        return nullptr;
    dynamic_array<InstanceID> candidates(kMemTempAlloc);
    for (const core::string& tag : sprite->m_AtlasTags)
    {
        dynamic_array<InstanceID>* atlases = Find(m_AtlasesByTag, tag);
        if (atlases == nullptr)
            continue;
        for (InstanceID atlasID : *atlases)
        {
            // A dead id is only flagged, as removing it here would change the list being walked.
            // FrameUpdate does the removal.
            if (static_cast<SpriteAtlas*>(PPtr<SpriteAtlas>(atlasID)) != nullptr)
                candidates.push_back(atlasID);
            else
                m_PruneNeeded = true;
        }
    }
    // An atlas found through two tags must count as one match, or it would cause the warning
    // below.
    SortDistinct(candidates);
    // One match is enough: for a sprite tagged "ui" and "hud" with only "ui" registered, "hud" is
    // not requested.
    if (candidates.empty())
    {
        QueueAtlasRequests(*sprite);
        return nullptr;
    }
    if (candidates.size() > 1)
    {
        core::string tags(kMemTempAlloc);
        for (InstanceID atlasID : candidates)
        {
            tags += static_cast<SpriteAtlas*>(PPtr<SpriteAtlas>(atlasID))->m_Tag;
            tags += ",";
        }
        LogFormatted(kLogModeScriptingWarning, spriteID, __LINE__, "Sprite %s matches more than one atlases (%s). Default to first atlas.", sprite->GetName(),
            tags.c_str());
    }
    return PPtr<SpriteAtlas>(candidates[0]);
}

void SpriteAtlasManager::QueueAtlasRequests(const Sprite& sprite)
{
    // While requests are disabled the sprite is not parked either, so a later registration does
    // not bind it from here.
    if (!m_RequestsEnabled)
        return;
    for (const core::string& tag : sprite.m_AtlasTags)
    {
        if (dynamic_array<InstanceID>* waiting = Find(m_WaitingSprites, tag))
        {
            // An existing list means the tag was queued before, so joining it is enough. The list
            // outlives the request and goes when an atlas with the tag registers; a miss after
            // that asks again.
            waiting->push_back(sprite.GetInstanceID());
            continue;
        }
        m_WaitingSprites.try_emplace(tag, kMemSpriteAtlas).first->second.push_back(sprite.GetInstanceID());
        if (!std::binary_search(m_RequestedTags.begin(), m_RequestedTags.end(), tag, TagLess))
            m_RequestedTags.push_back(tag);
        m_RequestPending = true;
    }
}

void SpriteAtlasManager::PruneAtlases()
{
    for (auto entry = m_AtlasesByTag.begin(); entry != m_AtlasesByTag.end();)
    {
        dynamic_array<InstanceID>& atlases = entry->second;
        // remove_if keeps the remaining ids in order, so the list stays sorted. A tag whose list
        // becomes empty is dropped, and erase returns the next entry to go on with.
        atlases.resize_uninitialized(static_cast<size_t>(
            std::remove_if(atlases.begin(), atlases.end(), [](InstanceID id) { return static_cast<SpriteAtlas*>(PPtr<SpriteAtlas>(id)) == nullptr; }) - atlases.begin()));
        entry = atlases.empty() ? m_AtlasesByTag.erase(entry) : std::next(entry);
    }
}

void SpriteAtlasManager::FrameUpdate()
{
    if (m_PruneNeeded)
    {
        PruneAtlases();
        m_PruneNeeded = false;
    }
    if (m_RequestPending)
        SendAtlasRequests();
}

void SpriteAtlasManager::SendAtlasRequests()
{
    // Lowered before any early return, so tags kept after a failed send wait until a newly queued
    // tag raises it again.
    m_RequestPending = false;
    if (m_RequestedTags.empty())
        return;
    std::stable_sort(m_RequestedTags.begin(), m_RequestedTags.end(), TagLess);
    m_RequestedTags.resize_initialized(static_cast<size_t>(std::unique(m_RequestedTags.begin(), m_RequestedTags.end()) - m_RequestedTags.begin()));
    ScriptingMethodPtr method = GetCoreScriptingClasses().Method(kCoreSpriteAtlasManagerRequestAtlas);
    if (method == nullptr)
        return;
    for (const core::string& tag : m_RequestedTags)
    {
        ScriptingInvocation invocation(method);
        invocation.logExceptions = false;
        invocation.arguments.AddString(tag.c_str());
        ScriptingExceptionPtr exception = nullptr;
        const bool listened = invocation.InvokeReturningBool(&exception);
        if (exception != nullptr)
        {
            LogScriptingException(exception, 0, "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.");
            // An exception ends the sending either way. The tags are dropped if the call still
            // reported a listener, and otherwise kept.
            if (listened)
                m_RequestedTags.clear();
            return;
        }
        // With no listener the remaining tags would fare the same, so one warning is logged and
        // the whole list is kept.
        if (!listened)
        {
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "SpriteAtlasManager.atlasRequested wasn't listened to while %s requested.", tag.c_str());
            return;
        }
    }
    m_RequestedTags.clear();
}

namespace
{
// A null or destroyed atlas registers nothing.
void SpriteAtlasManager_Register(ScriptingObjectPtr atlas)
{
    SpriteAtlas* native = atlas != nullptr ? static_cast<SpriteAtlas*>(GetCachedPtrFromScriptingWrapper(atlas)) : nullptr;
    GetSpriteAtlasManager().Register(native != nullptr ? native->GetInstanceID() : InstanceID(0));
}

// A null sprite reaches CanBindTo as null and gives false.
bool SpriteAtlas_CanBindTo(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    SpriteAtlas* atlas = GetNativeSelfOrThrow<SpriteAtlas>(self);
    return atlas->CanBindTo(sprite != nullptr ? static_cast<Sprite*>(GetCachedPtrFromScriptingWrapper(sprite)) : nullptr);
}
}

void RegisterSpriteAtlasBindings()
{
    // The functions are passed as untyped pointers, so the compiler cannot check that their
    // parameters agree with the signatures in these strings.
    RegisterInternalCall("VorelEngine.U2D.SpriteAtlasManager::Register(VorelEngine.U2D.SpriteAtlas)",
        reinterpret_cast<const void*>(&SpriteAtlasManager_Register));
    RegisterInternalCall("VorelEngine.U2D.SpriteAtlas::CanBindTo(VorelEngine.Sprite)", reinterpret_cast<const void*>(&SpriteAtlas_CanBindTo));
}
