/*
 * Registers the tracker with the managed runtime as a struct of the core module, based on
 * System::ValueType and not on the engine's Object, with its two instance methods under their
 * names.
 */
#include "managed/engine-api/core/DrivenPropertiesTracker.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/core/RectTransform.h"

ORVANE_CLASS(VorelEngine::DrivenPropertiesTracker, "VorelEngine", "DrivenPropertiesTracker", kCoreModule, System::ValueType)
{
    ORVANE_METHOD("Add", &VorelEngine::DrivenPropertiesTracker::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &VorelEngine::DrivenPropertiesTracker::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}
