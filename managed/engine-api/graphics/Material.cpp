#include "managed/engine-api/graphics/Material.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_GetColor)(VorelEngine::Material*, int32_t, VorelEngine::Color*) = nullptr;
void (*s_SetColor)(VorelEngine::Material*, int32_t, VorelEngine::Color*) = nullptr;
int32_t (*s_PropertyToID)(OrvaneString*) = nullptr;

// The main colour property's id, looked up once.
int32_t MainColorID()
{
    static int32_t s_ID = VorelEngine::Shader::PropertyToID(OrvaneNewString("_Color"));
    return s_ID;
}
}

namespace VorelEngine
{
int32_t Shader::PropertyToID(OrvaneString* name)
{
    return OrvaneInternalCall(s_PropertyToID, "VorelEngine.Shader::PropertyToID(System.String)")(name);
}

Color Material::GetColorImpl(int32_t name)
{
    Color result {};
    OrvaneInternalCall(s_GetColor, "VorelEngine.Material::GetColorImpl_Injected(System.Int32,VorelEngine.Color&)")(this, name, &result);
    return result;
}

void Material::SetColorImpl(int32_t name, Color value)
{
    OrvaneInternalCall(s_SetColor, "VorelEngine.Material::SetColorImpl_Injected(System.Int32,VorelEngine.Color&)")(this, name, &value);
}

Color Material::get_color() { return GetColorImpl(MainColorID()); }
void Material::set_color(Color value) { SetColorImpl(MainColorID(), value); }
Color Material::GetColor(OrvaneString* name) { return GetColorImpl(Shader::PropertyToID(name)); }
void Material::SetColor(OrvaneString* name, Color value) { SetColorImpl(Shader::PropertyToID(name), value); }
}

ORVANE_CLASS(VorelEngine::Material, "VorelEngine", "Material", kCoreModule, VorelEngine::Object)
{
    ORVANE_METHOD("get_color", &VorelEngine::Material::get_color, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_color", &VorelEngine::Material::set_color, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::Shader, "VorelEngine", "Shader", kCoreModule, VorelEngine::Object)
{
    ORVANE_METHOD("PropertyToID", &VorelEngine::Shader::PropertyToID, kOrvaneStatic, kOrvaneNotVirtual);
}
