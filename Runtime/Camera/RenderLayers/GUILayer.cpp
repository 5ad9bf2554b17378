/*
 * Draws registered GUI elements in depth order and finds the one under a screen position. Both
 * paths start from the registry's ids, resolve them to live elements and filter by game object
 * layer. Only rendering applies queued requests, so a hit test sees the elements as of the last
 * render. The class callbacks create and destroy the registry, and both paths do nothing without
 * it.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUIElementRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

TypeRecord GUILayer::s_TypeRecord {};

namespace
{
// Only HitTest removes this bit from its mask, so elements on layer 2 still draw.
const uint32_t kNeverHitLayerBit = 1u << 2;

float LocalZ(const GUIElement& element)
{
    // An element without a transform sorts and hit-tests at depth 0.
    const Transform* transform = element.GetGameObject().QueryTransform();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool OnLayer(const GUIElement& element, uint32_t mask)
{
    const int32_t layer = element.GetGameObject().GetLayer();
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

GUIElement* Resolve(InstanceID id)
{
    GUIElement* element = PPtr<GUIElement>(id);
    // Dropping elements without a game object here lets LocalZ and OnLayer dereference it
    // unchecked.
    return element != nullptr && element->GetGameObjectPtr() != nullptr ? element : nullptr;
}
}

void GUILayer::RenderGUILayer(uint32_t cullingMask, ShaderPassContext& context, const Rectf& screenRect)
{
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (registry == nullptr)
        return;
    // Must come before the list is read, or elements added since the last render would be missed
    // in this one.
    registry->ApplyPending();
    if (registry->GetElements().empty())
        return;
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    for (const InstanceID id : registry->GetElements())
        if (GUIElement* element = Resolve(id))
            elements.push_back(element);
    // Ascending z puts the farthest first, so nearer elements paint over it. The sort is not
    // stable.
    std::sort(elements.begin(), elements.end(), [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    for (GUIElement* element : elements)
        if (OnLayer(*element, cullingMask))
            element->RenderGUIElement(screenRect, context);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition) const
{
    const Camera* camera = static_cast<const Camera*>(GetGameObject().QueryComponentByType(&Camera::s_TypeRecord));
    const GUIElementRegistry* registry = GetGUIElementRegistry();
    if (camera == nullptr || registry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // The upper edges are exclusive: on a 200-pixel-wide screen with a full viewport, x 199.9 is
    // inside and x 200 is outside.
    if (viewport.x < 0.0f || viewport.x >= 1.0f || viewport.y < 0.0f || viewport.y >= 1.0f)
        return nullptr;
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager the size is 0 and the tested pixel becomes (0, 0).
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const Vector2f pixel(width * viewport.x, height * viewport.y);
    const RectInt cameraPixels = camera->GetPixelRectInt();
    const Rectf cameraRect(float(cameraPixels.x), float(cameraPixels.y), float(cameraPixels.width), float(cameraPixels.height));
    const uint32_t mask = camera->GetCullingMask() & ~kNeverHitLayerBit;

    GUIElement* hit = nullptr;
    float hitZ = 0.0f;
    for (const InstanceID id : registry->GetElements())
    {
        GUIElement* element = Resolve(id);
        if (element == nullptr || !OnLayer(*element, mask))
            continue;
        const Rectf rect = element->GetHitRect(cameraRect);
        // Left and low edges count as inside, right and high edges do not, so elements that touch
        // never both claim the shared edge.
        if (pixel.x < rect.x || pixel.x >= rect.x + rect.width || pixel.y < rect.y || pixel.y >= rect.y + rect.height)
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the earlier element on equal z, and since ids are visited in
        // ascending order that is the lowest id.
        if (hit == nullptr || z > hitZ)
        {
            hit = element;
            hitZ = z;
        }
    }
    return hit;
}

void GUILayer::InitializeClass()
{
    CreateGUIElementRegistry();
}

void GUILayer::CleanupClass()
{
    DestroyGUIElementRegistry();
}

void RegisterGUILayerType()
{
    ClassCallbacks callbacks;
    // These callbacks bound the registry's lifetime; requests made outside it are dropped by
    // GUIElement.
    callbacks.initialize = GUILayer::InitializeClass;
    callbacks.cleanup = GUILayer::CleanupClass;
    RegisterObjectClass<GUILayer>({ "GUILayer", "", "Core", 92, kConcreteClass }, callbacks);
}

namespace
{
// A null or destroyed layer raises before the position is read.
ScriptingObjectPtr GUILayer_HitTest(ScriptingObjectPtr self, const Vector2f* screenPosition)
{
    GUIElement* element = GetNativeSelfOrThrow<GUILayer>(self)->HitTest(*screenPosition);
    return element != nullptr ? GetOrCreateScriptingWrapper(element) : nullptr;
}
}

void RegisterGUILayerBindings()
{
    RegisterInternalCall("VorelEngine.GUILayer::HitTest_Injected", reinterpret_cast<const void*>(&GUILayer_HitTest));
}
