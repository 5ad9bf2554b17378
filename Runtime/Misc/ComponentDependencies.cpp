/*
 * Works out which components a game object must gain or refuse when one is added, creates them,
 * and answers whether one may be removed. GetTables expands the static pairs and the module lists
 * once into address-sorted sets per class, kept behind s_Tables. Adding has two phases:
 * CollectComponentsToAdd plans and checks recursively without attaching anything, with CheckScript
 * feeding script requirements back into it, and then AddComponentByType hands the finished plan to
 * CreateAndAttachComponent. CanRemoveComponent reads the same requirement sets from the other
 * side. The other functions build game objects from name lists or search the transform hierarchy.
 */
#include "Runtime/Misc/ComponentDependencies.h"

#include <algorithm>
#include <cstdarg>
#include <functional>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/FlareLayer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Joints/HingeJoint.h"
#include "Runtime/Dynamics/Colliders/MeshCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each pair reads as class, then the class it needs on the same game object. AddToClassAndDerived
// spreads a pair over the derived classes, so a pair on a base class is enough for its whole
// subtree.
const ComponentDependency kCoreDependencies[] = {
    { &Camera::s_TypeRecord, &Transform::s_TypeRecord },
    { &Light::s_TypeRecord, &Transform::s_TypeRecord },
    { &Light::s_TypeRecord, &Transform::s_TypeRecord },
    { &FlareLayer::s_TypeRecord, &Camera::s_TypeRecord },
    { &Renderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &MeshFilter::s_TypeRecord, &Transform::s_TypeRecord },
    { &SkinnedMeshRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &MeshRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &GUIElement::s_TypeRecord, &Transform::s_TypeRecord },
    { &GUILayer::s_TypeRecord, &Camera::s_TypeRecord },
    { &SpriteRenderer::s_TypeRecord, &Transform::s_TypeRecord },
    { &SpriteRenderer::s_TypeRecord, &Transform::s_TypeRecord },
};

// Every conflict is listed in both directions because the lookup uses only the class being added.
// With just the MeshFilter to SpriteRenderer pair, a MeshFilter would be refused beside a
// SpriteRenderer, but a SpriteRenderer could still be added beside a MeshFilter.
const ComponentDependency kConflicts[] = {
    { &MeshFilter::s_TypeRecord, &SpriteRenderer::s_TypeRecord },
    { &MeshRenderer::s_TypeRecord, &SpriteRenderer::s_TypeRecord },
    { &SpriteRenderer::s_TypeRecord, &MeshFilter::s_TypeRecord },
    { &SpriteRenderer::s_TypeRecord, &MeshRenderer::s_TypeRecord },
};

// Unlike the pairs above, these entries are not spread to derived classes. A class derived from
// one of them has to be listed itself to be allowed more than once.
const TypeRecord* const kAllowedMultipleTimes[] = {
    &HingeJoint::s_TypeRecord, &AudioSource::s_TypeRecord, &MonoBehaviour::s_TypeRecord,
    &BoxCollider::s_TypeRecord, &SphereCollider::s_TypeRecord, &MeshCollider::s_TypeRecord,
};

// One map entry: a class and the classes that it requires or conflicts with.
struct ClassSetEntry
{
    const TypeRecord* key;
    // Owned by the map and released by ClearMap. Being a separate allocation, the set keeps its
    // address when an insertion moves the entries around.
    ComponentClassSet* set;
};

// Entries sorted by key address.
typedef dynamic_array<ClassSetEntry> ClassSetMap;

struct DependencyTables
{
    ClassSetMap required { kMemResource };
    ClassSetMap conflicting { kMemResource };
    ComponentClassSet allowedMultipleTimes { kMemResource };
    // Stands in for a class without an entry, so the getters can return a reference in every case.
    // It is shared by all such classes and must stay empty.
    ComponentClassSet empty { kMemResource };
    // Set on the first GetTables call. From then on the sets no longer change, which lets callers
    // keep references to them during recursion.
    bool built = false;
};

DependencyTables* s_Tables = nullptr;

// The entries hold raw pointers, so the sets have to be deleted before the array storage is
// dropped.
void ClearMap(ClassSetMap& map)
{
    for (ClassSetEntry& entry : map)
        DeleteObjectWithLabel(entry.set, kMemResource);
    map.clear_dealloc();
}

// Makes only the empty table object. Filling waits for GetTables, since the type records and the
// module registry are read at that point.
void CreateTables(void*)
{
    s_Tables = NewObjectWithLabel<DependencyTables>(kMemResource);
}

void DestroyTables(void*)
{
    if (s_Tables == nullptr)
        return;
    // Both maps are emptied before the struct is deleted, because destroying the arrays alone
    // would not free the sets they point to.
    ClearMap(s_Tables->required);
    ClearMap(s_Tables->conflicting);
    DeleteObjectWithLabel(s_Tables, kMemResource);
    s_Tables = nullptr;
}

// Constructing this object hands both callbacks to the static init registry, which ties the
// lifetime of the tables to it.
StaticInitRegistration s_TablesRegistration(CreateTables, DestroyTables, 0);

// Inserts at the lower bound, which keeps the set ordered for binary search. Returns false for a
// class already present; the same requirement can arrive through a repeated pair, or through both
// a class and its base.
bool InsertSorted(ComponentClassSet& set, const TypeRecord* type)
{
    // The records are separate objects, and the built-in < gives no guaranteed order for pointers
    // to unrelated objects. std::less does, and each search must use the same ordering as the
    // insertion.
    auto found = std::lower_bound(set.begin(), set.end(), type, std::less<const TypeRecord*>());
    if (found != set.end() && *found == type)
        return false;
    set.insert(found, type);
    return true;
}

bool ContainsSorted(const ComponentClassSet& set, const TypeRecord* type)
{
    return std::binary_search(set.begin(), set.end(), type, std::less<const TypeRecord*>());
}

// Returns null when the class has no entry; the public getters turn that into the shared empty
// set.
const ComponentClassSet* FindSet(const ClassSetMap& map, const TypeRecord* key)
{
    auto found = std::lower_bound(map.begin(), map.end(), key, [](const ClassSetEntry& entry, const TypeRecord* k) { return std::less<const TypeRecord*>()(entry.key, k); });
    return found != map.end() && found->key == key ? found->set : nullptr;
}

ComponentClassSet& FindOrInsertSet(ClassSetMap& map, const TypeRecord* key)
{
    auto found = std::lower_bound(map.begin(), map.end(), key, [](const ClassSetEntry& entry, const TypeRecord* k) { return std::less<const TypeRecord*>()(entry.key, k); });
    if (found != map.end() && found->key == key)
        return *found->set;
    // The first label is for allocating the set object, the second is passed to its constructor
    // for the elements. The map is not touched in between, so the position found above is still
    // right for the insertion.
    ComponentClassSet* set = NewObjectWithLabel<ComponentClassSet>(kMemResource, kMemResource);
    map.insert(found, { key, set });
    return *set;
}

// A class can have a record and still not be usable: it needs an assigned runtime index and a
// nonzero descendant count. IsA depends on both values, so unregistered classes are kept out of
// the tables and refused when added.
bool IsRegistered(const TypeRecord* type)
{
    return type != nullptr && type->runtimeTypeIndex != kRuntimeTypeIndexUnassigned && type->descendantCount != 0;
}

// Gives b to a and to every class derived from a.
void AddToClassAndDerived(ClassSetMap& map, const TypeRecord* a, const TypeRecord* b)
{
    // The pair is dropped if either side is unregistered, so a requirement on a class that is not
    // available never blocks its dependant.
    if (!IsRegistered(a) || !IsRegistered(b))
        return;
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    // Each derived class gets an entry of its own here. Later lookups therefore need one search
    // for the exact class and no walk up the base classes.
    FindAllDerivedTypes(a, derived, false);
    for (const TypeRecord* type : derived)
        InsertSorted(FindOrInsertSet(map, type), b);
}

void AddPairs(ClassSetMap& map, const ComponentDependency* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        AddToClassAndDerived(map, pairs[i].component, pairs[i].required);
}

DependencyTables& GetTables()
{
    // Covers a call made while no table object exists.
    if (s_Tables == nullptr)
        CreateTables(nullptr);
    DependencyTables& tables = *s_Tables;
    if (tables.built)
        return tables;
    tables.built = true;
    ClearMap(tables.required);
    ClearMap(tables.conflicting);
    tables.allowedMultipleTimes.clear();

    uint32_t coreCount = 0;
    const ComponentDependency* core = GetCoreComponentDependencies(coreCount);
    AddPairs(tables.required, core, coreCount);
    // Module pairs go into the same map as the core pairs, so a class can collect requirements
    // from both sources in one set.
    for (const ModuleSpec* spec : GetModuleRegistry().m_ModuleSpecs)
        AddPairs(tables.required, spec->dependencies, spec->dependencyCount);
    AddPairs(tables.conflicting, kConflicts, sizeof(kConflicts) / sizeof(kConflicts[0]));
    for (const TypeRecord* type : kAllowedMultipleTimes)
    {
        if (IsRegistered(type))
            InsertSorted(tables.allowedMultipleTimes, type);
    }
    return tables;
}

// Collecting what to create

struct PendingComponent
{
    // The native class to create. For a script behaviour this is MonoBehaviour, with the script
    // told apart by the field below.
    const TypeRecord* type;
    // Null for native components.
    ScriptingClassPtr scriptClass;
};

// Planning uses two of these lists. An entry joins visited before its requirements are followed
// and joins create after them. With the core pairs alone, adding FlareLayer to an object without
// components gives visited as FlareLayer, Camera, Transform and create as Transform, Camera,
// FlareLayer.
typedef dynamic_array<PendingComponent> PendingList;

// Always returns false, so a check can refuse and report in one return statement. Any text already
// in error is replaced.
bool Refuse(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// A class and its descendants occupy one contiguous index range, so one comparison tests for
// derivation. With a base index of 10 and a count of 3, indexes 10 to 12 match and 13 gives 3,
// which fails. An index below the base relies on the unsigned subtraction wrapping to a large
// value.
bool IsA(RuntimeTypeIndex index, const TypeRecord* type)
{
    return index - type->runtimeTypeIndex < type->descendantCount;
}

const char* ClassNameOf(const Component& component)
{
    return component.GetTypeRecord()->className;
}

// The first component of the game object that is a class of the set, with that class.
Component* FindComponentOfSet(const GameObject& gameObject, const ComponentClassSet& set)
{
    // Components are the outer loop, so the result follows the component order on the game object
    // and not the address order of the set.
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        for (const TypeRecord* type : set)
        {
            if (IsA(gameObject.GetComponentTypeIndexAtIndex(i), type))
                return &gameObject.GetComponentAtIndex(i);
        }
    }
    return nullptr;
}

bool HasComponentOfClass(const GameObject& gameObject, const TypeRecord* type)
{
    return gameObject.QueryComponentByType(type) != nullptr;
}

// A planned class counts for itself and for its bases: a pending derived component satisfies a
// requirement for the base class, but not the other way round.
bool HasPendingOfClass(const PendingList& visited, const TypeRecord* type)
{
    for (const PendingComponent& entry : visited)
    {
        if (entry.type->IsDerivedFrom(type))
            return true;
    }
    return false;
}

// Builds the choice offered in a refusal, for example 'A' or 'B' when two concrete classes derive
// from the abstract one.
core::string ConcreteClassList(const TypeRecord* type)
{
    dynamic_array<const TypeRecord*> concrete(kMemTempAlloc);
    FindAllDerivedTypes(type, concrete, true);
    core::string list;
    for (const TypeRecord* derived : concrete)
    {
        if (!list.empty())
            list += " or ";
        list += "'";
        list += derived->className;
        list += "'";
    }
    return list;
}

// An abstract requirement cannot be created automatically because nothing says which concrete
// class is meant. The refusal therefore lists the candidates and leaves the choice to the user.
bool RefuseAbstractRequirement(const GameObject& gameObject, const TypeRecord* type, core::string* error)
{
    return Refuse(error, FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
        ConcreteClassList(type).c_str(), gameObject.GetName()));
}

// The managed class that stands for a planned or existing component.
bool MatchesScriptClass(const TypeRecord* type, ScriptingClassPtr scriptClass, ScriptingClassPtr wanted)
{
    // There are two ways to match: through the script class, if there is one, and through the
    // managed class that represents the native type. The second lets a requirement stated as a
    // managed class be met by a native component. The callers pass a non-null wanted class.
    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    if (scriptClass != nullptr && queries.isSubclassOf(scriptClass, wanted))
        return true;
    ScriptingClassPtr nativeClass = queries.getClassForNativeType(type);
    return nativeClass != nullptr && queries.isSubclassOf(nativeClass, wanted);
}

ScriptingClassPtr ScriptClassOf(Component& component)
{
    // This check makes the cast below valid. Callers also use a non-null result as proof that the
    // component is a MonoBehaviour.
    if (!component.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        return nullptr;
    return GetScriptingComponentQueries().getBehaviourScriptClass(static_cast<MonoBehaviour&>(component));
}

// Looks at the plan as well as at the attached components. Without the plan, two scripts that
// require each other would keep adding one another without end.
bool IsRequirementPresent(const GameObject& gameObject, const PendingList& visited, ScriptingClassPtr wanted)
{
    for (const PendingComponent& entry : visited)
    {
        if (MatchesScriptClass(entry.type, entry.scriptClass, wanted))
            return true;
    }
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (MatchesScriptClass(component.GetTypeRecord(), ScriptClassOf(component), wanted))
            return true;
    }
    return false;
}

// Declared ahead because CheckScript and CollectComponentsToAdd call each other: a script can
// require components, and those can be scripts with requirements of their own.
bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, PendingList& create, PendingList& visited, core::string* error);

// Checks that a script can be added, then plans what it requires. It runs in three steps: the
// compile state, the rule against multiple instances, and the required components. Since nothing
// is attached yet, a refusal at any step leaves the game object as it was.
bool CheckScript(GameObject& gameObject, ScriptingClassPtr scriptClass, PendingList& create, PendingList& visited, core::string* error)
{
    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    // A class without a script object skips the compile state checks but still goes through the
    // two later steps.
    MonoScript* script = scriptClass != nullptr ? queries.findScriptForClass(scriptClass) : nullptr;
    if (script != nullptr)
    {
        const int32_t state = queries.getScriptCompileState(*script);
        const char* name = state != 0 ? script->GetName() : "";
        switch (state)
        {
            case 0:
                break;
            case -3:
                return Refuse(error, FormatString("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name));
            case -5:
                return Refuse(error, FormatString("Can't add script behaviour %s. The script can't be an interface!", name));
            case -4:
                return Refuse(error, FormatString("Can't add script behaviour %s. The script class can't be abstract!", name));
            case -1:
                return Refuse(error, FormatString("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name));
            case -6:
                return Refuse(error, FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name));
            default:
                return Refuse(error, FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
        }
    }
    // A plain MonoBehaviour without a script class has no managed rules to check.
    if (scriptClass == nullptr)
        return true;

    // The class returned may be a base of the one being added. The limit then covers that whole
    // family, so a sibling script derived from the same base also blocks the addition.
    if (ScriptingClassPtr single = queries.getParentTypeDisallowingMultipleInclusion(scriptClass))
    {
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            ScriptingClassPtr existing = ScriptClassOf(gameObject.GetComponentAtIndex(i));
            if (existing == nullptr || !queries.isSubclassOf(existing, single))
                continue;
            const char* name = queries.getClassName(script != nullptr ? queries.getScriptClass(*script) : scriptClass);
            // When the existing component is exactly the limiting class, naming it is enough. When
            // it is a derived class, the longer text also names the class that carries the limit,
            // as the clash would be hard to understand otherwise.
            if (existing == single)
                return Refuse(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!", name, gameObject.GetName(), queries.getClassName(existing)));
            return Refuse(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component.",
                name, gameObject.GetName(), queries.getClassName(existing), queries.getClassName(single)));
        }
    }

    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    queries.getRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr wanted : required)
    {
        if (wanted == nullptr || IsRequirementPresent(gameObject, visited, wanted))
            continue;
        const TypeRecord* nativeType = nullptr;
        ScriptingClassPtr requiredScript = nullptr;
        const char* nameSpace = queries.getClassNamespace(wanted);
        // The exact comparison accepts the root namespace and the prefix accepts nested ones. The
        // dot in the prefix keeps out names that merely start with the same letters, such as
        // VorelEngineTools.
        if (StrICmp(nameSpace, "VorelEngine") == 0 || BeginsWith(nameSpace, "VorelEngine."))
        {
            const TypeRecord* found = FindTypeByName(queries.getClassName(wanted), 0);
            if (found != nullptr && found->IsDerivedFrom(&Component::s_TypeRecord))
                nativeType = found;
        }
        // Reached for classes outside the engine namespace and for engine names that do not
        // resolve to a native component. Such a class must have a script; if it has none, the
        // requirement is skipped and the addition goes on.
        if (nativeType == nullptr)
        {
            if (queries.findScriptForClass(wanted) == nullptr)
                continue;
            nativeType = &MonoBehaviour::s_TypeRecord;
            requiredScript = wanted;
        }
        // Tested before recursing so that the text lists usable concrete classes.
        // CollectComponentsToAdd would also refuse an abstract class, but with a less specific
        // message.
        if (nativeType->isAbstract)
            return RefuseAbstractRequirement(gameObject, nativeType, error);
        if (!CollectComponentsToAdd(gameObject, nativeType, requiredScript, create, visited, error))
            return false;
    }
    return true;
}

// Plans one component and, recursively, everything it needs. On failure the lists may be partly
// filled; AddComponentByType then drops them, so nothing has been created. The same checks apply
// to a requirement as to the class first asked for.
bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, PendingList& create, PendingList& visited, core::string* error)
{
    if (gameObject.IsBeingDestroyed())
        return Refuse(error, "Can't add component to object that is being destroyed.");
    if (!IsRegistered(type) || !type->IsDerivedFrom(&Component::s_TypeRecord))
        return Refuse(error, FormatString("Can't add component because '%s' is not derived from Component.", type->className));

    const ComponentClassSet& conflicts = GetConflictingComponentClasses(type);
    if (Component* existing = FindComponentOfSet(gameObject, conflicts))
        return Refuse(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
            type->className, gameObject.GetName(), ClassNameOf(*existing)));
    // Attached components are not enough to look at, because two planned components can also
    // exclude each other. If a SpriteRenderer is already in the plan, a MeshRenderer required
    // later is refused here.
    for (const TypeRecord* conflict : conflicts)
    {
        if (HasPendingOfClass(visited, conflict))
            return Refuse(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                type->className, gameObject.GetName(), conflict->className));
    }
    // A second plain Transform is refused when it would be created, with its own text.
    if (type != &Transform::s_TypeRecord && HasComponentOfClass(gameObject, type) && !IsComponentClassAllowedMultipleTimes(type))
        return Refuse(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!", type->className, gameObject.GetName()));
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
        return Refuse(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
            type->className, gameObject.GetName()));
    if (type->isAbstract)
        return Refuse(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.", type->className, type->className));

    // Must come before the requirements are followed. If A requires B and B requires A, B finds A
    // in the list and the recursion ends.
    visited.push_back({ type, scriptClass });

    const ComponentClassSet& required = GetRequiredComponentClasses(type);
    for (const TypeRecord* requirement : required)
    {
        // Checked again for each requirement, because an earlier one in the loop may have put a
        // matching class into the plan.
        if (HasComponentOfClass(gameObject, requirement) || HasPendingOfClass(visited, requirement))
            continue;
        if (requirement->isAbstract)
            return RefuseAbstractRequirement(gameObject, requirement, error);
        if (!CollectComponentsToAdd(gameObject, requirement, nullptr, create, visited, error))
            return false;
    }

    // Compares the exact class, since scripts are planned as MonoBehaviour itself with a script
    // class beside it.
    if (type == &MonoBehaviour::s_TypeRecord && !CheckScript(gameObject, scriptClass, create, visited, error))
        return false;

    // Added after all requirements, so creating in list order never attaches a component ahead of
    // something planned for it. It also makes the requested component the last entry.
    create.push_back({ type, scriptClass });
    return true;
}

// Only compares the pointer and never follows it, so it may be called with a component that has
// already been deleted. The lookup does not load anything.
bool IsAlive(const Object* object, InstanceID id)
{
    return Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) == object;
}

// Creates one planned component, attaches it, announces it and wakes it. Returns null with a text
// in error when creation is refused or fails, and null without a text when a script behaviour is
// gone by the time its setup is finished.
Component* CreateAndAttachComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, MonoScript* script, core::string& error)
{
    // An exact match is needed here: a plain Transform may still replace a component of a class
    // derived from Transform, but not another plain one.
    if (type == &Transform::s_TypeRecord && gameObject.QueryComponentExactType(type) != nullptr)
    {
        error = FormatString("Can't add a %s component because one is already added.", type->className);
        return nullptr;
    }
    Object* produced = Object::Produce(&Component::s_TypeRecord, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr)
    {
        error = FormatString("Failure to create component of type '%s' (0x%08X)", type->className, static_cast<uint32_t>(type->persistentTypeID));
        return nullptr;
    }
    Component* component = static_cast<Component*>(produced);
    // Read now because IsAlive needs it at a time when the component itself may no longer be
    // readable.
    const InstanceID id = component->GetInstanceID();
    component->Reset();

    if (type->IsDerivedFrom(&Transform::s_TypeRecord))
    {
        // A game object keeps a single transform, so a new one takes the place of the old one
        // instead of being appended. The first transform goes to the front of the component list.
        if (gameObject.QueryTransform() != nullptr)
        {
            gameObject.ReplaceTransform(static_cast<Transform*>(component));
            static_cast<Transform*>(component)->ResetRectDefaults();
        }
        else
        {
            gameObject.AddComponentAtFront(component);
            component->Reset();
            component->ResetDefaults();
        }
    }
    else
    {
        gameObject.AddComponentInternal(component);
        const bool isScript = type->IsDerivedFrom(&MonoBehaviour::s_TypeRecord);
        if (isScript)
        {
            // The script is set before the second Reset and ResetDefaults, so these run on a
            // behaviour that already knows its class. Setting it may destroy the component, hence
            // the check before the pointer is used again.
            GetScriptingComponentQueries().setBehaviourScript(static_cast<MonoBehaviour&>(*component), script, scriptClass);
            if (!IsAlive(component, id))
                return nullptr;
        }
        component->Reset();
        component->ResetDefaults();
        // Resetting a script behaviour can destroy it too. Returning here keeps the message and
        // the awake call from touching a deleted object.
        if (isScript && !IsAlive(component, id))
            return nullptr;
    }

    MessageData data;
    data.SetData(component, &Component::s_TypeRecord);
    // Sent once the component is attached and has its defaults, but before it is woken.
    gameObject.SendMessageAny(kDidAddComponent, data);
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

void AddComponentsByNameV(GameObject& gameObject, const char* firstName, va_list names)
{
    // The list must end with a null pointer, as nothing else stops the reading of arguments. A
    // null first name adds nothing. A name that fails is logged and the following names are still
    // tried.
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        core::string error;
        if (AddComponentByClassName(gameObject, name, &error) == nullptr)
            LogFormatted(kLogModeError, gameObject.GetInstanceID(), __LINE__, "%s", error.c_str());
    }
}

// Shared by the two variadic creators, which start and end the argument list themselves. Returns
// null if the game object cannot be produced; a component that fails is only logged, and the game
// object is still returned.
GameObject* CreateGameObjectV(const char* name, bool activate, uint32_t hideFlags, bool setHideFlags, const char* firstComponent, va_list names)
{
    Object* produced = Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    GameObject* gameObject = static_cast<GameObject*>(produced);
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject->Activate();
    // Comes after activation, so with activate set the components join a game object that is
    // already active.
    AddComponentsByNameV(*gameObject, firstComponent, names);
    return gameObject;
}

// Scripts all have the native class MonoBehaviour, so the script class name is shown instead, for
// example "Mover (Script)".
core::string DisplayNameForRemoval(Component& component)
{
    ScriptingClassPtr scriptClass = ScriptClassOf(component);
    if (scriptClass == nullptr)
        return ClassNameOf(component);
    core::string name = GetScriptingComponentQueries().getClassName(scriptClass);
    name += " (Script)";
    return name;
}

// Two components are the same kind only if their native classes are identical; a derived class
// does not count. Script behaviours share one native class, so their script classes must match as
// well. A behaviour without a script class matches nothing, not even itself.
bool IsSameKind(Component& a, Component& b)
{
    if (a.GetTypeRecord() != b.GetTypeRecord())
        return false;
    if (!a.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        return true;
    ScriptingClassPtr scriptA = ScriptClassOf(a);
    return scriptA != nullptr && scriptA == ScriptClassOf(b);
}

void AppendComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type, dynamic_array<Component*>& output)
{
    // An inactive game object is left out itself, but its children are still visited below.
    if (includeInactive || gameObject.IsActive())
    {
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (IsA(gameObject.GetComponentTypeIndexAtIndex(i), type))
                output.push_back(&gameObject.GetComponentAtIndex(i));
        }
    }
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    // Children come after their parent, so the output is in depth-first order with each parent
    // first.
    for (uint32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
            AppendComponentsInChildren(*child, includeInactive, type, output);
    }
}
}

// The count is taken from the array itself, so it stays right when pairs are added or removed.
const ComponentDependency* GetCoreComponentDependencies(uint32_t& count)
{
    count = sizeof(kCoreDependencies) / sizeof(kCoreDependencies[0]);
    return kCoreDependencies;
}

// The reference points into the shared tables, or to the shared empty set for a class without
// requirements. Requirements inherited from base classes are already included.
const ComponentClassSet& GetRequiredComponentClasses(const TypeRecord* type)
{
    DependencyTables& tables = GetTables();
    const ComponentClassSet* set = FindSet(tables.required, type);
    return set != nullptr ? *set : tables.empty;
}

const ComponentClassSet& GetConflictingComponentClasses(const TypeRecord* type)
{
    DependencyTables& tables = GetTables();
    const ComponentClassSet* set = FindSet(tables.conflicting, type);
    return set != nullptr ? *set : tables.empty;
}

bool IsComponentClassAllowedMultipleTimes(const TypeRecord* type)
{
    return ContainsSorted(GetTables().allowedMultipleTimes, type);
}

Component* AddComponentByType(GameObject& gameObject, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    if (type == nullptr)
        return nullptr;
    PendingList create(kMemTempAlloc);
    PendingList visited(kMemTempAlloc);
    // The whole plan has to succeed before the first component is created, so a refusal deep in
    // the requirements leaves the game object unchanged.
    if (!CollectComponentsToAdd(gameObject, type, scriptClass, create, visited, error) || create.empty())
        return nullptr;

    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    Component* result = nullptr;
    // The requested component is the last entry, so the final value of result belongs to it and
    // not to one of its requirements. A failed step does not end the loop.
    for (const PendingComponent& entry : create)
    {
        MonoScript* script = entry.scriptClass != nullptr ? queries.findScriptForClass(entry.scriptClass) : nullptr;
        core::string stepError;
        result = CreateAndAttachComponent(gameObject, entry.type, entry.scriptClass, script, stepError);
        // Creation texts are appended so that several failures can be reported together, whereas a
        // refusal during planning replaces the text.
        if (error != nullptr)
            *error += stepError;
    }
    return result;
}

Component* AddComponentByClassName(GameObject& gameObject, const char* className, core::string* error)
{
    if (className == nullptr)
        return nullptr;
    // The prefix "VorelEngine." is 12 characters long, so "VorelEngine.Camera" is looked up as
    // "Camera". Names without the prefix are used as they are.
    const char* name = BeginsWith(className, "VorelEngine.") ? className + 12 : className;
    const TypeRecord* type = FindTypeByName(name, 0);
    // Native components come first, so a script with the same name as a native component is not
    // reached by name. A native class that is no component still lets the script lookup below run.
    if (type != nullptr && IsRegistered(type) && type->IsDerivedFrom(&Component::s_TypeRecord))
        return AddComponentByType(gameObject, type, nullptr, error);

    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    if (MonoScript* script = queries.findScriptByClassName(name))
        return AddComponentByType(gameObject, &MonoBehaviour::s_TypeRecord, queries.getScriptClass(*script), error);

    // Neither lookup gave a component. The text tells a known class of the wrong kind from a name
    // that is not known at all.
    if (type != nullptr)
        Refuse(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    else
        Refuse(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameV(gameObject, firstName, names);
    va_end(names);
}

GameObject* CreateGameObject(const char* name, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* gameObject = CreateGameObjectV(name, true, 0, false, firstComponent, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* gameObject = CreateGameObjectV(name, activate, hideFlags, true, firstComponent, names);
    va_end(names);
    return gameObject;
}

// The caller must pass a component class that can be created, and must have dealt with conflicts
// and requirements. Transforms get no special handling here: they are appended like any other
// component, without replacing an existing one.
Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type)
{
    Object* produced = Object::Produce(&Component::s_TypeRecord, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    Component* component = static_cast<Component*>(produced);
    component->Reset();
    gameObject.AddComponentInternal(component);
    component->Reset();
    component->ResetDefaults();
    component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

// Refuses if another component needs this one and no second component of the same kind would
// remain. With only a Camera and a FlareLayer besides the Transform, removing the Camera is
// refused because FlareLayer depends on it.
bool CanRemoveComponent(Component& component, core::string* error)
{
    // Set when the component is a transform of some kind. Requirements that a plain Transform
    // would already meet then do not count against removal; only a requirement for something more
    // specific does.
    const TypeRecord* ignored = component.IsDerivedFrom(&Transform::s_TypeRecord) ? &Transform::s_TypeRecord : nullptr;
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component that is not attached to a game object cannot be removed from one. The error text
    // is left untouched in this case.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1)
        return false;
    if (component.GetTypeRecord() == &Transform::s_TypeRecord)
        return Refuse(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
            gameObject->GetName()));

    core::string dependants;
    // The loop also visits the component itself, so a count of 1 normally means that it is the
    // only one of its kind. From 2 on, another one stays behind to serve the dependants.
    uint32_t sameKind = 0;
    for (uint32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& other = gameObject->GetComponentAtIndex(i);
        for (const TypeRecord* requirement : GetRequiredComponentClasses(other.GetTypeRecord()))
        {
            if (!component.IsDerivedFrom(requirement) || (ignored != nullptr && ignored->IsDerivedFrom(requirement)))
                continue;
            if (!dependants.empty())
                dependants += ", ";
            dependants += ClassNameOf(other);
            // One matching requirement is enough; going on could list the same dependant twice.
            break;
        }
        if (IsSameKind(component, other))
            ++sameKind;
    }
    if (!dependants.empty() && sameKind < 2)
        return Refuse(error, FormatString("Can't remove %s because %s depends on it", DisplayNameForRemoval(component).c_str(), dependants.c_str()));
    // Clears text left over from an earlier call, so an empty string goes with success.
    if (error != nullptr)
        *error = core::string();
    return true;
}

Component* GetComponentForMessage(GameObject& gameObject, const TypeRecord* type, MonoScript* script)
{
    // Native classes need no script comparison. Only MonoBehaviour goes on, because that class
    // alone does not tell one script from another.
    if (type != &MonoBehaviour::s_TypeRecord)
        return gameObject.QueryComponentByType(type);
    const ScriptingComponentQueries& queries = GetScriptingComponentQueries();
    ScriptingClassPtr wanted = script != nullptr ? queries.getScriptClass(*script) : nullptr;
    if (wanted == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        ScriptingClassPtr scriptClass = ScriptClassOf(component);
        // The order matters: a non-null script class proves that the component is a MonoBehaviour,
        // which the cast after it relies on.
        if (scriptClass != nullptr && queries.hasLiveManagedInstance(static_cast<MonoBehaviour&>(component)) && queries.isSubclassOf(scriptClass, wanted))
            return &component;
    }
    return nullptr;
}

// Includes the game object itself, not only its children. Results are appended, so anything
// already in output is kept.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type, dynamic_array<Component*>& output)
{
    AppendComponentsInChildren(gameObject, includeInactive, type, output);
}

// The search starts at the game object itself and moves towards the root, so the nearest match
// wins. Without a transform there is no starting point and the result is null.
Component* FindComponentInParents(GameObject& gameObject, const TypeRecord* type)
{
    for (Transform* transform = gameObject.QueryTransform(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            return nullptr;
        if (Component* found = owner->QueryComponentByType(type))
            return found;
    }
    return nullptr;
}

// Accepts a game object or a component and returns the transform of the game object concerned.
// Null, an object of another kind and a component without a game object all give null.
Transform* GetTransformOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
        return static_cast<GameObject*>(object)->QueryTransform();
    if (!object->IsDerivedFrom(&Component::s_TypeRecord))
        return nullptr;
    GameObject* gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}
