/*
 * Runs whole collections on small object graphs and checks which objects survive. A collection
 * affects every loaded object in the process, so the graphs are built and collected in a child
 * process. The child tests carry the DISABLED_ prefix, which keeps them out of normal runs, and
 * print the survivors as digits. The parent tests start them by name and compare the printed line.
 * The test classes hold a single reference each, so every link in a graph is set explicitly.
 */
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

namespace
{
// An asset that may reference one other object.
class ReferencingAsset : public Object
{
    DECLARE_OBJECT_CLASS(ReferencingAsset, Object)
public:
    explicit ReferencingAsset(MemLabelId label) : Object(label) {}
    using Super::VirtualRedirectTransfer;
    // Reports the one reference; without this the collector would not see it and would destroy the
    // target.
    void VirtualRedirectTransfer(RemapPPtr& transfer) override { transfer.GenerateInstanceID(m_Reference); }
    InstanceID m_Reference = 0;
};

// A scene component that references one asset.
class ReferencingComponent : public Component
{
    DECLARE_OBJECT_CLASS(ReferencingComponent, Component)
public:
    explicit ReferencingComponent(MemLabelId label) : Component(label) {}
    using Super::VirtualRedirectTransfer;
    void VirtualRedirectTransfer(RemapPPtr& transfer) override { transfer.GenerateInstanceID(m_Reference); }
    InstanceID m_Reference = 0;
};

// An asset whose class carries the collector's no-visit attribute.
class OpaqueAsset : public ReferencingAsset
{
    // Behaves exactly like its base, so a difference in the outcome can only come from the
    // attribute.
    DECLARE_OBJECT_CLASS(OpaqueAsset, ReferencingAsset)
public:
    explicit OpaqueAsset(MemLabelId label) : ReferencingAsset(label) {}
};

// Left empty here and filled in by RegisterCollectorTestTypes, which has to run before any of
// these classes is produced.
TypeRecord ReferencingAsset::s_TypeRecord {};
TypeRecord ReferencingComponent::s_TypeRecord {};
TypeRecord OpaqueAsset::s_TypeRecord {};

Object* ProduceAsset(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<ReferencingAsset>(label, label); }
Object* ProduceComponent(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<ReferencingComponent>(label, label); }
Object* ProduceOpaque(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<OpaqueAsset>(label, label); }

// ReferencingAsset is registered before OpaqueAsset, which names it as its base.
void RegisterCollectorTestTypes()
{
    RegisterTestType(&ReferencingAsset::s_TypeRecord, "ReferencingAsset", 990721, &Object::s_TypeRecord, ProduceAsset);
    RegisterTestType(&ReferencingComponent::s_TypeRecord, "ReferencingComponent", 990722, &Component::s_TypeRecord, ProduceComponent);
    RegisterTestType(&OpaqueAsset::s_TypeRecord, "OpaqueAsset", 990723, &ReferencingAsset::s_TypeRecord, ProduceOpaque);
    // Attached to OpaqueAsset's record alone. The collector does not look at base or derived
    // types, so ReferencingAsset is still visited.
    OpaqueAsset::s_TypeRecord.attributes = kNoVisitClassAttributes.list;
    OpaqueAsset::s_TypeRecord.attributeCount = kNoVisitClassAttributes.count;
}
const TestTypesAtStartUp s_CollectorTestTypes(RegisterCollectorTestTypes);

// The component belongs to a scene object and is therefore a root, which makes the given asset
// reachable.
GameObject* MakeSceneObjectReferencing(const char* name, const Object& asset)
{
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    Component* component = AddComponentByType(*gameObject, &ReferencingComponent::s_TypeRecord, nullptr, nullptr);
    static_cast<ReferencingComponent*>(component)->m_Reference = asset.GetInstanceID();
    return gameObject;
}

InstanceID s_HeldOutsideTheGraph = 0;
int s_UnloadedNotices = 0;

void MarkHeldOutsideTheGraph(GenericSlowGarbageCollector& collector)
{
    collector.MarkInstanceID(s_HeldOutsideTheGraph);
}

void CountUnloadedNotice()
{
    ++s_UnloadedNotices;
}

// An asset with persistent false stands for an object made at run time, which the collector treats
// as a root only when keepRunTimeObjects is set.
ReferencingAsset* MakeAsset(bool persistent, uint32_t hideFlags = 0)
{
    Object* asset = Object::Produce(&ReferencingAsset::s_TypeRecord, &ReferencingAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    asset->SetIsPersistent(persistent);
    asset->SetHideFlags(hideFlags);
    return static_cast<ReferencingAsset*>(asset);
}

bool Alive(InstanceID id)
{
    // Looks up without loading, so asking whether an object is alive cannot bring it back.
    return Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) != nullptr;
}

TEST(UnloadUnusedAssets, DISABLED_ChildKeepsWhatSceneObjectsReference)
{
    // Someone running disabled tests in the ordinary process gets an immediate return, since the
    // collection would destroy objects belonging to other tests.
    if (!IsChildTestProcess())
        return;

    ReferencingAsset* texture = MakeAsset(true);
    ReferencingAsset* material = MakeAsset(true);
    // Forms a chain from the doomed object's component to material and on to texture, so losing
    // the first link has to free both assets.
    material->m_Reference = texture->GetInstanceID();
    ReferencingAsset* used = MakeAsset(true);
    // 32 is the value of the collector's kHideFlagDontUnloadUnusedAsset, which makes this asset a
    // root although nothing refers to it.
    ReferencingAsset* pinned = MakeAsset(true, 32);
    ReferencingAsset* runTime = MakeAsset(false);
    // Ids are copied up front because the asset pointers may dangle after the collection.
    const InstanceID ids[] = { texture->GetInstanceID(), material->GetInstanceID(), used->GetInstanceID(), pinned->GetInstanceID(), runTime->GetInstanceID() };

    GameObject* kept = CreateGameObject("Kept", "Transform", nullptr);
    static_cast<ReferencingComponent*>(AddComponentByType(*kept, &ReferencingComponent::s_TypeRecord, nullptr, nullptr))->m_Reference = used->GetInstanceID();
    // Has no components and nothing refers to it; it survives because scene game objects are not
    // candidates at all.
    GameObject* lonely = CreateGameObject("Lonely", nullptr);
    GameObject* doomed = CreateGameObject("Doomed", "Transform", nullptr);
    static_cast<ReferencingComponent*>(AddComponentByType(*doomed, &ReferencingComponent::s_TypeRecord, nullptr, nullptr))->m_Reference = material->GetInstanceID();
    // Must happen before the collection, as the component would otherwise be a root and keep
    // material.
    DestroyObjectImmediate(doomed);

    // Has to exist before the call to catch the two summary lines it prints.
    ConsoleCapture console;
    UnloadUnusedAssets(true, false);
    // Digits follow the order of ids: 00110 means texture and material gone, used and pinned
    // alive, and runTime gone because keepRunTimeObjects is false.
    printf("alive=%d%d%d%d%d gameObjects=%d%d console=%d%d\n", Alive(ids[0]), Alive(ids[1]), Alive(ids[2]), Alive(ids[3]), Alive(ids[4]),
        Alive(kept->GetInstanceID()), Alive(lonely->GetInstanceID()),
        console.Contains("unused Assets to reduce memory usage. Loaded Objects now: "), console.Contains("Total: ") && console.Contains(" ms (FindLiveObjects: "));
}

TEST(UnloadUnusedAssets, UnreferencedAssetsGoAndScenesStay)
{
    ChildProcessResult child = RunTestInChildProcess("UnloadUnusedAssets.DISABLED_ChildKeepsWhatSceneObjectsReference");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // texture and material go with the destroyed object; the referenced and the pinned asset stay.
    EXPECT_NE(child.output.find("alive=00110 gameObjects=11 console=11"), std::string::npos) << child.output;
}

TEST(UnloadUnusedAssets, DISABLED_ChildSkipsNoVisitClassesAndAsksTheRootCallbacks)
{
    if (!IsChildTestProcess())
        return;

    ReferencingAsset* behindOpaque = MakeAsset(true);
    Object* opaqueObject = Object::Produce(&OpaqueAsset::s_TypeRecord, &OpaqueAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    OpaqueAsset* opaque = static_cast<OpaqueAsset*>(opaqueObject);
    opaque->SetIsPersistent(true);
    // The only reference to this asset runs through the opaque one, so it survives only if the
    // collector visits that class.
    opaque->m_Reference = behindOpaque->GetInstanceID();
    ReferencingAsset* heldOutside = MakeAsset(true);
    // No object refers to this asset; the registered callback alone reports it.
    s_HeldOutsideTheGraph = heldOutside->GetInstanceID();
    const InstanceID ids[] = { opaque->GetInstanceID(), behindOpaque->GetInstanceID(), heldOutside->GetInstanceID() };
    MakeSceneObjectReferencing("Holder", *opaque);

    GetCollectRootsCallbacks().Register(MarkHeldOutsideTheGraph);
    GetGlobalCallbacks().unusedAssetsUnloaded.Register(CountUnloadedNotice);
    UnloadUnusedAssets(false, false);
    // The callback lists are global, so both functions are taken out again straight after the one
    // collection they were meant for.
    GetCollectRootsCallbacks().Unregister(MarkHeldOutsideTheGraph);
    GetGlobalCallbacks().unusedAssetsUnloaded.Unregister(CountUnloadedNotice);
    // A notice count of 1 shows that the callback fired once for the single collection.
    printf("alive=%d%d%d notices=%d\n", Alive(ids[0]), Alive(ids[1]), Alive(ids[2]), s_UnloadedNotices);
}

TEST(UnloadUnusedAssets, NoVisitClassesKeepNothingAndRootCallbacksKeepTheirAssets)
{
    // The name must match the suite and test name above exactly, including the prefix, or the
    // child has no test to run.
    ChildProcessResult child = RunTestInChildProcess("UnloadUnusedAssets.DISABLED_ChildSkipsNoVisitClassesAndAsksTheRootCallbacks");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // The opaque asset stays, what only it references goes; the callback's asset stays.
    EXPECT_NE(child.output.find("alive=101 notices=1"), std::string::npos) << child.output;
}
}
