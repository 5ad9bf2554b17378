/*
 * Answers questions about masks by looking up and down the transform hierarchy. InParents and
 * Broadcast gather components into pooled lists, which are read and then released. The two rect
 * mask searches weigh the masks found above an element against the canvases found above it,
 * because a canvas that overrides sorting shuts out the masks above it. FindSortingRootTransform
 * yields a transform that can serve as the stop of CountMaskDepth.
 */
#include "managed/ui-package/rendering/masking/UiMaskUtility.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/rendering/masking/IUiClippable.h"
#include "managed/ui-package/rendering/masking/IUiMaskable.h"
#include "managed/ui-package/rendering/masking/Mask.h"
#include "managed/ui-package/rendering/masking/RectMask2D.h"

namespace
{
using VorelEngine::Canvas;
using VorelEngine::Component;
using VorelEngine::Object;
using VorelEngine::Transform;
using ObjectList = System::Collections::Generic::List<OrvaneObject*>;
using ObjectPool = VorelEngine::Events::ListPool<OrvaneObject*>;

// Active components of type T on the transform's object and its ancestors, nearest first.
template<class T>
ObjectList* InParents(Component* start)
{
    // The list passes to the caller, which must release it after its last read.
    ObjectList* list = ObjectPool::Get();
    start->GetComponentsInParent<T>(false, list);
    return list;
}

// Calls notify on every component of type I on the object and its active descendants, except on
// the object of the component itself.
template<class I, class Notify>
void Broadcast(Component* origin, Notify&& notify)
{
    ObjectList* components = ObjectPool::Get();
    // The components are gathered before the first notification, so the loop walks its own list
    // even when a callback changes the hierarchy.
    origin->GetComponentsInChildren<Component>(false, components);
    VorelEngine::GameObject* own = origin->get_gameObject();
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = static_cast<Component*>(components->get_Item(i));
        // Tested as each item is reached, after the earlier callbacks have run, and through the
        // engine's equality operator instead of a pointer comparison.
        if (Object::op_Equality(component, nullptr) || component->get_gameObject() == own)
            continue;
        if (OrvaneIsInstance(component, OrvaneClassOf<I>()))
            notify(static_cast<I*>(static_cast<OrvaneObject*>(component)));
    }
    ObjectPool::Release(components);
}

// True when a canvas of the list that overrides sorting does not have the transform as itself
// or a descendant: the transform lies outside that canvas's own sorting.
bool CutOffBySorting(ObjectList* canvases, Transform* transform)
{
    for (int32_t i = canvases->get_Count() - 1; i >= 0; --i)
    {
        Canvas* canvas = static_cast<Canvas*>(canvases->get_Item(i));
        // Take mask A above an overriding canvas that has mask B below it. Seen from B, the canvas
        // is no ancestor of A, so A is cut off, while B is kept. A mask on the canvas's own object
        // is kept too, as the test includes the object itself.
        if (canvas->get_overrideSorting() && !VorelEngine::UI::UiMaskUtility::IsSelfOrAncestor(canvas->get_transform(), transform))
            return true;
    }
    return false;
}
}

namespace VorelEngine::UI
{
void UiMaskUtility::BroadcastMaskingChange(Component* mask)
{
    Broadcast<IUiMaskable>(mask, [](IUiMaskable* maskable) { maskable->RefreshMasking(); });
}

void UiMaskUtility::BroadcastClippingChange(Component* mask)
{
    Broadcast<IUiClippable>(mask, [](IUiClippable* clippable) { clippable->RefreshClipping(); });
}

Transform* UiMaskUtility::FindSortingRootTransform(Transform* start)
{
    ObjectList* canvases = InParents<Canvas>(start);
    Transform* root = nullptr;
    for (int32_t i = 0; i < canvases->get_Count(); ++i)
    {
        Canvas* canvas = static_cast<Canvas*>(canvases->get_Item(i));
        // Overwritten at each step: the break leaves the nearest overriding canvas, and running to
        // the end leaves the last one, the outermost.
        root = canvas->get_transform();
        if (canvas->get_overrideSorting())
            break;
    }
    ObjectPool::Release(canvases);
    return root;
}

int32_t UiMaskUtility::CountMaskDepth(Transform* transform, Transform* stop)
{
    // The walk below starts at the parent, so without this test it would miss the stop and count
    // masks all the way to the top.
    if (transform == stop)
        return 0;
    int32_t depth = 0;
    ObjectList* masks = ObjectPool::Get();
    for (Transform* current = transform->get_parent(); current != nullptr; current = current->get_parent())
    {
        current->GetComponents<Mask>(masks);
        for (int32_t i = 0; i < masks->get_Count(); ++i)
        {
            Mask* mask = static_cast<Mask*>(masks->get_Item(i));
            if (Object::op_Inequality(mask, nullptr) && mask->IsMasking() && mask->OwnGraphic()->IsLive())
            {
                // One object adds at most one level, however many masks it carries.
                ++depth;
                break;
            }
        }
        // Tested after counting, so a mask on the stop object is included: with masks on the stop
        // and on one object between, the depth is 2. A stop that is not an ancestor lets the walk
        // run to the top.
        if (current == stop)
            break;
    }
    ObjectPool::Release(masks);
    return depth;
}

bool UiMaskUtility::IsSelfOrAncestor(Transform* ancestor, Transform* node)
{
    // Two nulls therefore do not count as the same node.
    if (ancestor == nullptr || node == nullptr)
        return false;
    for (Transform* current = node; current != nullptr; current = current->get_parent())
    {
        if (current == ancestor)
            return true;
    }
    return false;
}

RectMask2D* UiMaskUtility::FindClippingRectMask(IUiClippable* clippable)
{
    Component* rect = reinterpret_cast<Component*>(clippable->get_ClippableRect());
    GameObject* own = clippable->get_ClippableObject();
    ObjectList* masks = InParents<RectMask2D>(rect);
    RectMask2D* candidate = nullptr;
    for (int32_t i = 0; i < masks->get_Count() && candidate == nullptr; ++i)
    {
        RectMask2D* mask = static_cast<RectMask2D*>(masks->get_Item(i));
        // The element's own object is passed over, so an element that carries a rect mask itself
        // is clipped by one further up. The list runs nearest first, so the first match ends the
        // loop.
        if (mask->get_gameObject() != own && mask->get_isActiveAndEnabled())
            candidate = mask;
    }
    ObjectPool::Release(masks);
    if (candidate == nullptr)
        return nullptr;

    ObjectList* canvases = InParents<Canvas>(rect);
    for (int32_t i = canvases->get_Count() - 1; i >= 0; --i)
    {
        Canvas* canvas = static_cast<Canvas*>(canvases->get_Item(i));
        if (canvas->get_overrideSorting() && !IsSelfOrAncestor(canvas->get_transform(), candidate->get_transform()))
        {
            // There is no need to try a mask further up: the canvas lies on the element's parent
            // chain below this candidate, so it would cut off the more distant ones as well.
            candidate = nullptr;
            break;
        }
    }
    ObjectPool::Release(canvases);
    return candidate;
}

void UiMaskUtility::CollectRectMasks(RectMask2D* mask, System::Collections::Generic::List<RectMask2D*>* masks)
{
    // The caller's list is refilled, not extended, so it can be used again for each rebuild.
    masks->Clear();
    ObjectList* found = InParents<RectMask2D>(mask);
    ObjectList* canvases = InParents<Canvas>(mask);
    // Walking the nearest-first list backwards gives the outermost-first order.
    for (int32_t i = found->get_Count() - 1; i >= 0; --i)
    {
        RectMask2D* candidate = static_cast<RectMask2D*>(found->get_Item(i));
        // The given mask passes the sorting test, since each canvas in the list sits on its object
        // or above it; it is left out only when not live.
        if (!candidate->IsLive() || CutOffBySorting(canvases, candidate->get_transform()))
            continue;
        masks->Add(candidate);
    }
    ObjectPool::Release(canvases);
    ObjectPool::Release(found);
}
}

ORVANE_CLASS(VorelEngine::UI::UiMaskUtility, "VorelEngine.UI", "UiMaskUtility", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}
