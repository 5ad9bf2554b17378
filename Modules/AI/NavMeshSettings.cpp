/*
 * Connects scenes to the navigation manager: class initialisation creates the manager and
 * registers callbacks, and each callback passes its event on to the manager. Loading, unloading
 * and merging are told by scene handle, which is how the manager knows whose data to add, drop or
 * reassign. The garbage collection callback has the manager mark the data in use. Each callback
 * fetches the manager again and does nothing while there is none.
 */
#include "Modules/AI/NavMeshSettings.h"

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshManager.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord NavMeshSettings::s_TypeRecord {};

namespace
{
// The navigation settings' place among a scene's own managers (table slots 23 to 26).
constexpr int32_t kSceneNavMeshSettingsIndex = kNavMeshSettingsSlot - kOcclusionCullingSettingsSlot;
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

bool NavMeshSettings::HasNavMeshData() const
{
    return static_cast<NavMeshData*>(m_NavMeshData) != nullptr;
}

void NavMeshSettings::InitializeClass()
{
    // The manager comes first, so it exists by the time a registered callback can run.
    InitializeNavMeshManager();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneUnloaded.Register(OnSceneUnloaded);
    // Before the scene's objects awake, so that its agents find their mesh as they enable.
    callbacks.beforeSceneIntegration.Register(OnSceneLoaded);
    callbacks.scenesMerged.Register(OnScenesMerged);
    GetCollectRootsCallbacks().Register(MarkUsedNavMeshData);
}

void NavMeshSettings::CleanupClass()
{
    // The reverse of InitializeClass: the callbacks are taken off before the manager they use is
    // cleaned up. Each registration there needs its counterpart here.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneUnloaded.Unregister(OnSceneUnloaded);
    callbacks.beforeSceneIntegration.Unregister(OnSceneLoaded);
    callbacks.scenesMerged.Unregister(OnScenesMerged);
    GetCollectRootsCallbacks().Unregister(MarkUsedNavMeshData);
    CleanupNavMeshManager();
}

void NavMeshSettings::OnSceneLoaded(VorelScene* scene, int32_t loadMode)
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || scene == nullptr)
        return;
    // An additive scene keeps its managers out of the table; the others are its current ones.
    Object* found = loadMode == kLoadSceneAdditive ? scene->GetManager(kSceneNavMeshSettingsIndex) : GetManagerFromContext(kNavMeshSettingsSlot);
    // The place may be empty or hold an object of another class, and the static cast below relies
    // on this check.
    if (found == nullptr || !found->IsDerivedFrom(&NavMeshSettings::s_TypeRecord))
        return;
    // A scene without navigation data passes null here, which the manager ignores without making a
    // record.
    manager->AddSceneNavMeshData(scene->handle, static_cast<NavMeshSettings*>(found)->m_NavMeshData);
}

void NavMeshSettings::OnSceneUnloaded(VorelScene* scene)
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager != nullptr && scene != nullptr)
        manager->RemoveSceneNavMeshData(scene->handle);
}

void NavMeshSettings::OnScenesMerged(VorelScene* source, VorelScene* destination)
{
    NavMeshManager* manager = GetNavMeshManager();
    // From here on the records go by the destination's handle, so its unloading is what releases
    // the data.
    if (manager != nullptr && source != nullptr && destination != nullptr)
        manager->RemapSceneHandle(source->handle, destination->handle);
}

void NavMeshSettings::MarkUsedNavMeshData(GenericSlowGarbageCollector& collector)
{
    if (const NavMeshManager* manager = GetNavMeshManager())
        manager->MarkUsedNavMeshData(collector);
}

void RegisterNavMeshSettingsType()
{
    // The callbacks tie the manager's lifetime to the registration of this class.
    ClassCallbacks callbacks;
    callbacks.initialize = NavMeshSettings::InitializeClass;
    callbacks.cleanup = NavMeshSettings::CleanupClass;
    RegisterObjectClass<NavMeshSettings>({ "NavMeshSettings", "", "AI", 196, kConcreteClass }, callbacks);
}
