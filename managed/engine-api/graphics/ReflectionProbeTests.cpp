#include "managed/engine-api/graphics/ReflectionProbe.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
using ManagedProbe = VorelEngine::ReflectionProbe;

// What the scripts' probe listener heard: the native probe behind each wrapper, and the event.
std::vector<std::pair<void*, int32_t>> s_Heard;
bool s_ListenerThrows = false;

void HearProbeEvent(ManagedProbe* probe, VorelEngine::ReflectionProbeEvent probeEvent)
{
    s_Heard.emplace_back(probe != nullptr ? probe->ReadCachedPointer() : nullptr, probeEvent);
    if (s_ListenerThrows)
        System::RaiseNew<System::InvalidOperationException>("listener failed");
}

ReflectionProbe* MakeProbe(GameObject*& gameObject)
{
    gameObject = MakeGameObject("Probe");
    return static_cast<ReflectionProbe*>(AddComponentByType(*gameObject, &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
}
}

// Scripts hear a probe come (0) when it is enabled and go (1) when it is disabled or destroyed,
// with the probe's own wrapper; a listener that throws is logged and the probe registers and
// leaves all the same; without a listener nothing is called.
TEST(ManagedReflectionProbeEvents, EnablingAndDisablingAProbeTellsTheScriptsListener)
{
    ScopedFixtureMonoManager scripting;
    s_Heard.clear();
    s_ListenerThrows = false;
    GameObject* quietObject = nullptr;
    ReflectionProbe* quiet = MakeProbe(quietObject);

    OrvaneEnsureClassInitialized(OrvaneClassOf<ManagedProbe>());
    ManagedProbe::reflectionProbeChanged = OrvaneNewDelegate<ManagedProbe::ProbeListener>(nullptr, &HearProbeEvent);
    GameObject* probeObject = nullptr;
    ReflectionProbe* probe = MakeProbe(probeObject);
    probe->SetEnabled(false);
    {
        LogRecorder log;
        s_ListenerThrows = true;
        probe->SetEnabled(true);
        s_ListenerThrows = false;
        EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u);
        EXPECT_TRUE(GetReflectionProbes().IsRegistered(*probe));
    }
    DestroyObjectImmediate(probeObject);
    ManagedProbe::reflectionProbeChanged = nullptr;
    quiet->SetEnabled(false);

    const std::vector<std::pair<void*, int32_t>> expected { { probe, 0 }, { probe, 1 }, { probe, 0 }, { probe, 1 } };
    EXPECT_EQ(s_Heard, expected);
    EXPECT_FALSE(GetReflectionProbes().IsRegistered(*quiet));
    DestroyObjectImmediate(quietObject);
    GetReflectionProbes().RebuildProbeData();
}
