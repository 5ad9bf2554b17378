#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

namespace
{
const ComponentDependency kDependencies[] = {
    { &UI::Canvas::s_TypeRecord, &UI::RectTransform::s_TypeRecord },
};

const ModuleSpec kUIModuleSpec = { "UI", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };
}

void RegisterModule_UI()
{
    GetModuleRegistry().AddModule(kUIModuleSpec, nullptr, nullptr);
}
