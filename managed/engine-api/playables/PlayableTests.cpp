/*
 * Tests the managed playable types: handle validity and equality, the engine's calls into an
 * asset, cloning a behaviour, and the reflection probe notifications. Two small managed classes
 * are registered for this, an asset that counts its calls and a behaviour with fields. Native
 * nodes and live assets are faked with plain memory, so no real playable graph is built. Each test
 * opens its own scripting fixture before it makes managed objects.
 */
#include "managed/engine-api/playables/PlayableAsset.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Director/Core/PlayableHandleBindings.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/ReflectionProbe.h"

namespace
{
using VorelEngine::Playables::PlayableAsset;
using VorelEngine::Playables::PlayableBehaviour;
using VorelEngine::Playables::PlayableBinding;
using VorelEngine::Playables::PlayableHandle;
using VorelEngine::Playables::PlayableOutputHandle;
using ManagedGraph = VorelEngine::Playables::PlayableGraph;
using ManagedPlayable = VorelEngine::Playables::Playable;

// An asset whose playable is a fixed handle, counting how often it was asked.
struct CountingAsset : PlayableAsset
{
    int32_t created;
};

ManagedPlayable CreateCounted(CountingAsset* self, ManagedGraph, VorelEngine::GameObject*)
{
    ++self->created;
    // An arbitrary pointer and version that the test can recognize; the pointer is never
    // dereferenced here.
    return ManagedPlayable { { { reinterpret_cast<void*>(0x40), 6, 0 } } };
}

// A behaviour with a field of its own, for the copy.
struct ValueBehaviour : PlayableBehaviour
{
    // One plain value and one reference, so the test can tell a copied reference from a copied
    // string.
    int32_t value;
    OrvaneString* label;
};

int32_t s_ProbeEvents = 0;
// Adds one for the call plus the event's value, so the total reflects both that the listener ran
// and which event it heard.
void HearProbe(VorelEngine::ReflectionProbe*, VorelEngine::ReflectionProbeEvent probeEvent) { s_ProbeEvents += 1 + probeEvent; }

PlayableHandle Handle(void* pointer, uint32_t version) { return PlayableHandle { { pointer, version, 0 } }; }
}

ORVANE_CLASS(CountingAsset, "VorelEngineTests", "CountingAsset", kTestScriptImage, PlayableAsset)
{
    ORVANE_FIELD(created, kOrvaneFieldPublic);
    // Registering at the base's slot is what makes the virtual CreatePlayable reach CreateCounted.
    ORVANE_METHOD("CreatePlayable", &CreateCounted, kOrvaneInstance, PlayableAsset::kSlotCreatePlayable);
}

ORVANE_CLASS(ValueBehaviour, "VorelEngineTests", "ValueBehaviour", kTestScriptImage, PlayableBehaviour)
{
    ORVANE_FIELD(value, kOrvaneFieldPublic);
    ORVANE_FIELD(label, kOrvaneFieldPublic);
}

TEST(ManagedPlayableHandle, NullAndStaleHandlesAreInvalidAndEqualityComparesBothParts)
{
    ScopedFixtureMonoManager scripting;
    RegisterPlayableHandleBindings();
    PlayableHandle null = PlayableHandle::get_Null();
    EXPECT_FALSE(null.IsValid());
    EXPECT_TRUE(PlayableHandle::op_Equality(null, PlayableHandle::get_Null()));
    // Same null pointer but version 0 instead of 0xFFFFFFFF, so the two differ.
    EXPECT_FALSE(PlayableHandle::op_Equality(null, Handle(nullptr, 0)));

    HandleNode node {};
    node.version = 4;
    node.target = &node;
    // Versions 5 and 4 differ only in bit 0, so the handle is live; once the node moves on to 6, a
    // higher bit differs and it is stale.
    PlayableHandle live = Handle(&node, 5);  // bit 0 of the handle's version is not compared
    EXPECT_TRUE(live.IsValid());
    node.version = 6;
    EXPECT_FALSE(live.IsValid()) << "the node was reused";

    // Equals with an object wants a boxed handle of exactly this type.
    PlayableOutputHandle output { { &node, 5, 0 } };
    EXPECT_TRUE(live.Equals(OrvaneBoxValue(Handle(&node, 5))));
    // The output has the same pointer and version, so only the type check can tell them apart.
    EXPECT_FALSE(live.Equals(OrvaneBoxValue(output)));
    EXPECT_FALSE(output.Equals(OrvaneBoxValue(live)));
    EXPECT_FALSE(live.Equals(OrvaneBoxValue(int32_t(5))));
    EXPECT_FALSE(live.Equals(static_cast<OrvaneObject*>(nullptr)));
    // Goes through the virtual slot, as a caller holding only an object would.
    EXPECT_TRUE(OrvaneCallVirtual<bool>(OrvaneBoxValue(live), OrvaneObject::kSlotEquals, OrvaneBoxValue(Handle(&node, 5))));
    // The hash uses just the pointer and version, so handles of different types may share it
    // although they aren't equal.
    EXPECT_EQ(live.GetHashCode(), output.GetHashCode());
    // The version is XORed in last, so with the same pointer, versions 5 and 7 can't give the same
    // hash.
    EXPECT_NE(live.GetHashCode(), Handle(&node, 7).GetHashCode());
}

TEST(ManagedPlayableAsset, EngineCallsWriteTheirAnswersAtTheGivenAddress)
{
    ScopedFixtureMonoManager scripting;
    CountingAsset* asset = OrvaneNew<CountingAsset>();
    // Starts with a recognizable non-null handle, so a call that wrote nothing would be noticed.
    ManagedPlayable written { Handle(reinterpret_cast<void*>(0x1), 1) };

    // A destroyed asset (no native object) gives the null playable without being asked.
    PlayableAsset::Internal_CreatePlayable(asset, ManagedGraph {}, nullptr, &written);
    EXPECT_EQ(written.m_Handle.m_Handle, nullptr);
    EXPECT_EQ(written.m_Handle.m_Version, 0xFFFFFFFFu);
    EXPECT_EQ(asset->created, 0);
    PlayableAsset::Internal_CreatePlayable(nullptr, ManagedGraph {}, nullptr, &written);
    EXPECT_EQ(written.m_Handle.m_Version, 0xFFFFFFFFu);

    // Any non-null pointer will do, since the asset's native side is never used here.
    asset->m_CachedPtr = asset;  // alive as far as the managed test sees it
    PlayableAsset::Internal_CreatePlayable(asset, ManagedGraph {}, nullptr, &written);
    EXPECT_EQ(asset->created, 1);
    EXPECT_EQ(written.m_Handle.m_Version, 6u);

    double duration = 0.0;
    PlayableAsset::Internal_GetPlayableAssetDuration(asset, &duration);
    // CountingAsset registers no duration of its own, so this is the base answer.
    EXPECT_TRUE(std::isinf(duration) && duration > 0.0);
    EXPECT_EQ(RaisedExceptionClass([&] { PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration); }), "System.NullReferenceException");
    OrvaneArrayOf<PlayableBinding>* outputs = asset->get_outputs();
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->Length(), 0);
    // The same array must come back each time, not a new empty one.
    EXPECT_EQ(asset->get_outputs(), outputs);
    // Takes the fake native pointer away again before the fixture is torn down.
    asset->m_CachedPtr = nullptr;
}

TEST(ManagedPlayableBehaviour, CloneCopiesTheFieldsShallowly)
{
    ScopedFixtureMonoManager scripting;
    ValueBehaviour* original = OrvaneNew<ValueBehaviour>();
    original->value = 7;
    original->label = OrvaneNewString("seven");
    auto* copy = static_cast<ValueBehaviour*>(original->Clone());
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->klass, original->klass);
    EXPECT_EQ(copy->value, 7);
    // Compares pointers: both objects must refer to the one string.
    EXPECT_EQ(copy->label, original->label);
    EXPECT_EQ(copy->monitor, 0u);
}

TEST(ManagedReflectionProbe, NotificationsReachTheirListenersWhenSet)
{
    ScopedFixtureMonoManager scripting;
    using VorelEngine::ReflectionProbe;
    s_ProbeEvents = 0;
    // With no listener set, both notifications must return quietly and leave the count at 0.
    ReflectionProbe::CallReflectionProbeEvent(nullptr, VorelEngine::ReflectionProbeEvent_ReflectionProbeAdded);
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    ReflectionProbe::reflectionProbeChanged = OrvaneNewDelegate<ReflectionProbe::ProbeListener>(nullptr, &HearProbe);
    ReflectionProbe::CallReflectionProbeEvent(nullptr, VorelEngine::ReflectionProbeEvent_ReflectionProbeRemoved);
    // One call with event value 1 adds 1 + 1 = 2; anything counted earlier would raise the total.
    EXPECT_EQ(s_ProbeEvents, 2);
    // The listener is static and would outlast this test and its scripting fixture.
    ReflectionProbe::reflectionProbeChanged = nullptr;
}
