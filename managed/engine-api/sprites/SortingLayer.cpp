/*
 * Forwards the lookup of a layer's value to the engine through one internal call, and describes
 * the struct, its private id and the static method to the managed runtime.
 */
#include "managed/engine-api/sprites/SortingLayer.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// Holds the engine function for the call below; its type fixes how the id is passed and the value
// returned.
int32_t (*s_GetLayerValueFromID)(int32_t) = nullptr;
}

int32_t VorelEngine::SortingLayer::GetLayerValueFromID(int32_t id)
{
    return OrvaneInternalCall(s_GetLayerValueFromID, "VorelEngine.SortingLayer::GetLayerValueFromID(System.Int32)")(id);
}

ORVANE_CLASS(VorelEngine::SortingLayer, "VorelEngine", "SortingLayer", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Id, kOrvaneFieldPrivate);
    ORVANE_METHOD("GetLayerValueFromID", &VorelEngine::SortingLayer::GetLayerValueFromID, kOrvaneStatic, kOrvaneNotVirtual);
}
