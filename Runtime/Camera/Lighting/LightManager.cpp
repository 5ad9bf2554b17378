/*
 * Keeps the enabled lights in an intrusive list whose nodes are the lights themselves, with the
 * manager's head as both start and end marker. Transform changes reach the lights through a
 * dispatcher system, which has to be registered before ProcessTransformChanges does any work. The
 * main light is chosen by walking the list for directional candidates and ranking them in
 * FindBrightestDirectionalLight.
 */
#include "Runtime/Camera/Lighting/LightManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<LightManager> s_LightManager(kMemRenderer, 16, "", "");

// Position, rotation and scale.
const uint32_t kLightTransformChanges = TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation) | TransformChangeFlag(kChangeScale);
}

LightManager& GetLightManager()
{
    return *s_LightManager.Get();
}

void InitializeLightManager()
{
    GetLightManager().RegisterTransformSystem();
}

void CleanupLightManager()
{
    GetLightManager().UnregisterTransformSystem();
}

LightManager::LightManager()
{
    m_Head.InitializeAsHead();
}

LightManager::~LightManager()
{
    // Lights can outlive the manager, so they are unlinked here; otherwise their links would still
    // point at the destroyed head.
    while (!m_Head.IsEmptyHead())
        m_Head.next->RemoveFromList();
}

void LightManager::RegisterTransformSystem()
{
    // The handle -1 means not registered, so a second call does not register the system twice.
    if (m_TransformSystem == -1 && gTransformChangeDispatch != nullptr)
        m_TransformSystem = TransformChangeDispatch::RegisterSystem("LightManager::kSystemTRS", kLightTransformChanges);
}

void LightManager::UnregisterTransformSystem()
{
    if (gTransformChangeDispatch != nullptr)
        TransformChangeDispatch::UnregisterSystem(m_TransformSystem);
    // Back to -1, so ProcessTransformChanges returns early and a later registration is accepted.
    m_TransformSystem = -1;
}

void LightManager::AddLight(Light& light)
{
    m_Head.PushBack(light);
}

void LightManager::RemoveLight(Light& light)
{
    light.RemoveFromList();
}

Light* LightManager::GetNext(const ListElement& element) const
{
    // The list is circular: reaching the head again is its end. An element that is in no list has
    // a null next.
    if (element.next == &m_Head || element.next == nullptr)
        return nullptr;
    return static_cast<Light*>(element.next);
}

void LightManager::ProcessTransformChanges()
{
    if (m_TransformSystem == -1)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    TransformChangeDispatch::GetChangedTransforms(m_TransformSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        Light* light = gameObject != nullptr ? static_cast<Light*>(gameObject->QueryComponentByType(&Light::s_TypeRecord)) : nullptr;
        // The dispatcher reports moved transforms whether or not their game object has a light.
        if (light == nullptr)
            continue;
        SharedLightData& data = light->GetWritableLightData();
        data.UpdateTransform(*transform);
        data.Precalc();
    }
}

Light* FindBrightestDirectionalLight(Light* const* lights, size_t count)
{
    Light* best = nullptr;
    float bestBrightness = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& data = lights[i]->GetLightData();
        if (data.type != kLightDirectional || data.renderMode == kLightRenderModeNotImportant)
            continue;
        // A shadowed light of importance 1 ranks as 16 and so beats an unshadowed one of 10.
        const float brightness = data.GetImportance() * (data.HasShadows() ? 16.0f : 1.0f);
        // The null test lets a light of zero brightness win when it is the first to qualify; the
        // strict comparison keeps the earlier of equals.
        if (best == nullptr || brightness > bestBrightness)
        {
            best = lights[i];
            bestBrightness = brightness;
        }
    }
    return best;
}

Light* LightManager::FindMainLight(bool visibleOnly)
{
    dynamic_array<Light*> candidates(kMemTempAlloc);
    candidates.reserve(8);
    for (Light* light = GetNext(m_Head); light != nullptr; light = GetNext(*light))
    {
        if (light->GetType() != kLightDirectional)
            continue;
        if (visibleOnly)
        {
            // The visibility test reads the shared light data, so pending transform changes are
            // brought in first.
            light->SyncTransformChanges();
            if (!IsLightRealtimeVisible(light->GetLightData(), 0xFFFFFFFFu))
                continue;
        }
        candidates.push_back(light);
    }
    return FindBrightestDirectionalLight(candidates.data(), candidates.size());
}
