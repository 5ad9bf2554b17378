/*
 * Answers component queries from managed code. The searched class is first turned into a matcher,
 * then a collector walks the game object alone, its subtree or its parents and gathers native
 * matches in a temporary array. Only then are wrappers fetched or created and returned as a single
 * object, a new managed array or the contents of an existing list. A type that is missing is
 * reported as an exception before any search starts.
 */
#include "Runtime/Scripting/Objects/GameObjectBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The kind decides what a component is compared by: its native type record, the class of its
// script, or the interfaces of its managed class.
enum SearchKind
{
    kSearchNativeType,
    kSearchScriptClass,
    kSearchInterface,
};

// The class library's List`1 as native code reads it.
struct ManagedListLayout
{
    // These fields have to keep the order and sizes of the managed class, since FillList casts a
    // list object straight to this struct.
    void* header[2];
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

struct ComponentMatcher
{
    SearchKind kind;
    ScriptingClassPtr klass;
    // Set only for kSearchNativeType; null for the other kinds.
    const TypeRecord* nativeType;

    bool Matches(Component& component) const
    {
        if (kind == kSearchNativeType)
            return component.IsDerivedFrom(nativeType);
        // Compares for exactly the MonoBehaviour type record. The casts below depend on it, so it
        // has to be tested before them.
        const bool isScript = component.GetTypeRecord() == &MonoBehaviour::s_TypeRecord;
        if (kind == kSearchScriptClass)
            return isScript && ScriptingClassHasParent(GetBehaviourScriptClass(static_cast<MonoBehaviour&>(component)), klass);
        // Native components can match an interface as well, through the managed class mapped to
        // their type. One without such a class matches nothing.
        ScriptingClassPtr componentClass = isScript ? GetBehaviourScriptClass(static_cast<MonoBehaviour&>(component)) : NativeClassOf(component);
        return componentClass != nullptr && IsScriptingClassSubclassOf(componentClass, klass);
    }

    static ScriptingClassPtr NativeClassOf(const Component& component)
    {
        const ScriptingManager* manager = GetScriptingManager();
        return manager != nullptr ? manager->GetClassForNativeType(component.GetTypeRecord()) : nullptr;
    }
};

// A class with a native type is matched by that type. The rest, which includes every class while
// there is no scripting manager, are told apart as interface or script class.
ComponentMatcher MakeMatcher(ScriptingClassPtr klass)
{
    const ScriptingManager* manager = GetScriptingManager();
    const TypeRecord* nativeType = manager != nullptr ? manager->GetNativeTypeForClass(klass) : nullptr;
    if (nativeType != nullptr)
        return { kSearchNativeType, klass, nativeType };
    return { IsScriptingClassInterface(klass) ? kSearchInterface : kSearchScriptClass, klass, nullptr };
}

// Visits the game objects a query covers and collects the matching components in order.
class ComponentCollector
{
public:
    ComponentCollector(const ComponentSearchQuery& query, const ComponentMatcher& matcher)
        : m_Query(query)
        , m_Matcher(matcher)
        , m_Matches(kMemTempAlloc)
    {
    }

    // Without the recursive flag only the start object is visited, and direction and
    // includeInactive are not looked at. With it, an unknown direction visits nothing.
    void Run()
    {
        GameObject& start = *m_Query.gameObject;
        if (!m_Query.recursive)
            Visit(start);
        else if (m_Query.direction == kComponentSearchDown)
            VisitDown(start);
        else if (m_Query.direction == kComponentSearchUp)
            VisitUp(start);
    }

    const dynamic_array<Component*>& Matches() const { return m_Matches; }

private:
    // Tested in each loop, so a single search ends at its first match at any depth; other searches
    // never end early.
    bool Done() const { return m_Query.single && !m_Matches.empty(); }

    void Visit(GameObject& gameObject)
    {
        for (uint32_t index = 0; index < gameObject.GetComponentCount() && !Done(); ++index)
        {
            Component& component = gameObject.GetComponentAtIndex(index);
            if (!m_Matcher.Matches(component))
                continue;
            // Space is reserved at the first match, so a search that finds nothing reserves none.
            if (m_Matches.empty())
                m_Matches.reserve(10);
            m_Matches.push_back(&component);
        }
    }

    // The start object is searched whether active or not; a child only when its own flag is set
    // or inactive ones are asked for, and its subtree with it.
    void VisitDown(GameObject& gameObject)
    {
        // Visiting the object before its children gives depth-first order: for A with children B
        // and D, where B has a child C, the order is A, B, C, D.
        Visit(gameObject);
        Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr)
            return;
        for (uint32_t index = 0; index < transform->GetChildCount() && !Done(); ++index)
        {
            GameObject* child = transform->GetChild(static_cast<int32_t>(index))->GetGameObjectPtr();
            if (child != nullptr && (child->IsSelfActive() || m_Query.includeInactive))
                VisitDown(*child);
        }
    }

    // An inactive game object is skipped while the walk goes on upwards.
    void VisitUp(GameObject& start)
    {
        // Checks IsActive, where the downward walk checks a child's own flag. The start object
        // gets no exemption here.
        for (GameObject* gameObject = &start; gameObject != nullptr && !Done(); gameObject = ParentOf(*gameObject))
        {
            if (m_Query.includeInactive || gameObject->IsActive())
                Visit(*gameObject);
        }
    }

    // Null ends the upward walk: at a root, or for an object without a transform.
    static GameObject* ParentOf(GameObject& gameObject)
    {
        Transform* transform = gameObject.QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }

    const ComponentSearchQuery& m_Query;
    const ComponentMatcher& m_Matcher;
    dynamic_array<Component*> m_Matches;
};

ScriptingArrayPtr MakeWrapperArray(ScriptingClassPtr elementClass, const dynamic_array<Component*>& matches)
{
    ScriptingArrayPtr array = CreateScriptingArray(elementClass, sizeof(ScriptingObjectPtr), static_cast<int32_t>(matches.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t index = 0; index < matches.size(); ++index)
        SetScriptingArrayElementPointer(array, static_cast<int32_t>(index), GetOrCreateScriptingWrapper(matches[index]));
    return array;
}

// Items beyond the new size keep their old references, as the list's own shrinking would not
// clear them either.
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const dynamic_array<Component*>& matches)
{
    // Writes the list's fields directly, without calling its managed methods.
    ManagedListLayout* layout = reinterpret_cast<ManagedListLayout*>(list);
    const int32_t count = static_cast<int32_t>(matches.size());
    // The item array is reused when it is long enough. For three matches, a length of 4 is kept
    // and a length of 2 is replaced by a new array of 3.
    if (GetScriptingArrayLength(layout->items) < count)
    {
        ScriptingArrayPtr items = CreateScriptingArray(elementClass, sizeof(ScriptingObjectPtr), count);
        // Leaves the list as it was, with size and version unchanged.
        if (items == nullptr)
            return;
        layout->items = items;
    }
    for (int32_t index = 0; index < count; ++index)
        SetScriptingArrayElementPointer(layout->items, index, GetOrCreateScriptingWrapper(matches[index]));
    layout->size = count;
    // List enumerators compare this number to notice a change, so it has to move as it would for a
    // managed modification.
    ++layout->version;
}
}

namespace GameObjectBindings
{
ScriptingObjectPtr FindComponents(const ComponentSearchQuery& query, ScriptingExceptionPtr* exception)
{
    ScriptingClassPtr klass = query.systemType != nullptr ? GetScriptingClassFromSystemType(query.systemType) : nullptr;
    if (klass == nullptr)
    {
        *exception = CreateArgumentException("Type cannot be null.");
        return nullptr;
    }
    // The type is checked first, so a null type raises even when the game object is null too; a
    // null object alone just finds nothing.
    if (query.gameObject == nullptr)
        return nullptr;
    const ComponentMatcher matcher = MakeMatcher(klass);
    ComponentCollector collector(query, matcher);
    collector.Run();
    const dynamic_array<Component*>& matches = collector.Matches();
    // A single search answers here, so a result list in the query is ignored.
    if (query.single)
        return matches.empty() ? nullptr : GetOrCreateScriptingWrapper(matches[0]);

    ScriptingClassPtr elementClass = query.arrayOfSearchType ? klass : GetCoreScriptingClasses().Class(kCoreComponent);
    if (query.resultList == nullptr)
        return reinterpret_cast<ScriptingObjectPtr>(MakeWrapperArray(elementClass, matches));
    FillList(query.resultList, elementClass, matches);
    return nullptr;
}

// The exception is raised only after FindComponents has returned, when its temporary array is
// already gone.
ScriptingObjectPtr FindComponentsOrThrow(const ComponentSearchQuery& query)
{
    ScriptingExceptionSlot slot;
    ScriptingObjectPtr result = FindComponents(query, &slot.exception);
    slot.RaiseIfSet();
    return result;
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType != nullptr ? GetScriptingClassFromSystemType(systemType) : nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    const TypeRecord* nativeType = klass != nullptr && manager != nullptr ? manager->GetNativeTypeForClass(klass) : nullptr;
    // A class with a native type is looked up directly, without a matcher or collector.
    if (nativeType != nullptr)
    {
        Component* component = gameObject.QueryComponentByType(nativeType);
        return component != nullptr ? GetOrCreateScriptingWrapper(component) : nullptr;
    }
    // Reached for script classes and interfaces, and for a null type, which then raises in the
    // general search. The zeroed recursive flag limits the search to this object.
    ComponentSearchQuery query {};
    query.gameObject = &gameObject;
    query.systemType = systemType;
    query.single = 1;
    query.includeInactive = 1;
    query.direction = kComponentSearchDown;
    query.arrayOfSearchType = 1;
    return FindComponentsOrThrow(query);
}
}
