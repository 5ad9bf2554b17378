/*
 * Builds ready-made scene objects: each function creates a game object with its transform, places
 * it, sets up its one mesh renderer or light, and returns it without keeping a reference.
 */
#include "Benchmarks/Camera/BenchmarkScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

GameObject* MakeMeshRendererObject(Mesh* mesh, Material* material, const Vector3f& position)
{
    GameObject* gameObject = CreateGameObject("Renderer", "Transform", nullptr);
    gameObject->QueryTransform()->SetPosition(position);
    static_cast<MeshFilter*>(AddComponentByType(*gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    // Makes the single slot, index 0, that the next call fills with the material's instance ID, so
    // the material must not be null.
    renderer->SetMaterialCount(1);
    renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
    return gameObject;
}

GameObject* MakeLightObject(int32_t type, const Vector3f& position, const Vector3f& angles, float range)
{
    // Any type other than directional gets the name "Lamp". The Light is created with the object,
    // so the query below can fetch it without adding one.
    GameObject* gameObject = CreateGameObject(type == kLightDirectional ? "Sun" : "Lamp", "Transform", "Light", nullptr);
    gameObject->QueryTransform()->SetPosition(position);
    // Scales degrees to radians first: 50 becomes about 0.873.
    gameObject->QueryTransform()->SetRotation(EulerToQuaternion(angles * (3.14159265f / 180.0f), kEulerOrderZXY));
    Light* light = static_cast<Light*>(gameObject->QueryComponentByType(&Light::s_TypeRecord));
    light->SetType(type);
    light->SetRange(range);
    return gameObject;
}
