/*
 * Forwards hit tests on the GUI layer to the engine, which takes the screen point by address. Both
 * HitTest overloads end in HitTest_Injected, and the registration exposes them under one managed
 * name.
 */
#include "managed/engine-api/graphics/GUILayer.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
VorelEngine::Behaviour* (*s_HitTest)(VorelEngine::GUILayer*, VorelEngine::Vector2*) = nullptr;
}

namespace VorelEngine
{
Behaviour* GUILayer::HitTest_Injected(Vector2* screenPosition)
{
    return OrvaneInternalCall(s_HitTest, "VorelEngine.GUILayer::HitTest_Injected(VorelEngine.Vector2&)")(this, screenPosition);
}

Behaviour* GUILayer::HitTest(Vector3 screenPosition)
{
    // Keeps x and y only, so (10, 20, 5) is tested as (10, 20). The local outlives the call that
    // receives its address.
    Vector2 point { screenPosition.x, screenPosition.y };
    return HitTest_Injected(&point);
}
}

namespace
{
void GUILayer_ctor(VorelEngine::GUILayer*) {}
// HitTest is overloaded, so each overload gets a plain function whose address can be registered
// without a cast.
VorelEngine::Behaviour* GUILayer_HitTest(VorelEngine::GUILayer* self, VorelEngine::Vector3 position) { return self->HitTest(position); }
VorelEngine::Behaviour* GUILayer_HitTest2(VorelEngine::GUILayer* self, VorelEngine::Vector2 position) { return self->HitTest(position); }
}

ORVANE_CLASS(VorelEngine::GUILayer, "VorelEngine", "GUILayer", kCoreModule, VorelEngine::Behaviour)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD(".ctor", &GUILayer_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HitTest", &GUILayer_HitTest, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HitTest", &GUILayer_HitTest2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HitTest_Injected", &VorelEngine::GUILayer::HitTest_Injected, kOrvaneInstance, kOrvaneNotVirtual);
}
