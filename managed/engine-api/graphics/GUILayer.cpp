#include "managed/engine-api/graphics/GUILayer.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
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
    Vector2 point { screenPosition.x, screenPosition.y };
    return HitTest_Injected(&point);
}
}

ORVANE_CLASS(VorelEngine::GUILayer, "VorelEngine", "GUILayer", kCoreModule, VorelEngine::Behaviour) {}
