/*
 * Implements the managed material on top of engine calls that address shader properties by integer
 * id. Methods that take a property name first turn it into an id through Shader::PropertyToID and
 * then use the id form, while keywords go to the engine as strings. Colours cross by address,
 * floats and textures directly. Constructors hand the already allocated managed object to the
 * engine, which sets it up from a shader or another material.
 */
#include "managed/engine-api/graphics/Material.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::Material;
using VorelEngine::Shader;
using VorelEngine::Texture;

// Each slot must have the parameter order of the signature passed with it; for instance methods
// the material comes first, although the signature does not list it.
void (*s_CreateWithShader)(Material*, Shader*) = nullptr;
void (*s_CreateWithMaterial)(Material*, Material*) = nullptr;
void (*s_CreateWithString)(Material*) = nullptr;
bool (*s_HasProperty)(Material*, int32_t) = nullptr;
void (*s_EnableKeyword)(Material*, OrvaneString*) = nullptr;
void (*s_DisableKeyword)(Material*, OrvaneString*) = nullptr;
void (*s_SetFloat)(Material*, int32_t, float) = nullptr;
float (*s_GetFloat)(Material*, int32_t) = nullptr;
void (*s_GetColor)(Material*, int32_t, Color*) = nullptr;
void (*s_SetColor)(Material*, int32_t, Color*) = nullptr;
Texture* (*s_GetTexture)(Material*, int32_t) = nullptr;
int32_t (*s_PropertyToID)(OrvaneString*) = nullptr;

// Property names behind get_color, set_color and get_mainTexture; a shader that names its
// properties differently is not reached by these shortcuts.
const char* const kMainColorName = "_Color";
const char* const kMainTextureName = "_MainTex";
}

namespace VorelEngine
{
// Static, so the engine receives the name alone, with no shader object. The id therefore does not
// depend on a particular shader.
int32_t Shader::PropertyToID(OrvaneString* name)
{
    return OrvaneInternalCall(s_PropertyToID, "VorelEngine.Shader::PropertyToID(System.String)")(name);
}

int32_t Material::PropertyID(OrvaneString* name) { return Shader::PropertyToID(name); }

// Static with the material as an explicit argument, so the signature names the material type twice
// where the source is also a material.
void Material::CreateWithShader(Material* self, Shader* shader)
{
    OrvaneInternalCall(s_CreateWithShader, "VorelEngine.Material::CreateWithShader(VorelEngine.Material,VorelEngine.Shader)")(self, shader);
}

void Material::CreateWithMaterial(Material* self, Material* source)
{
    OrvaneInternalCall(s_CreateWithMaterial, "VorelEngine.Material::CreateWithMaterial(VorelEngine.Material,VorelEngine.Material)")(self, source);
}

void Material::CreateWithString(Material* self)
{
    OrvaneInternalCall(s_CreateWithString, "VorelEngine.Material::CreateWithString(VorelEngine.Material)")(self);
}

void Material::ctor(Shader* shader) { CreateWithShader(this, shader); }
void Material::ctor(Material* source) { CreateWithMaterial(this, source); }
// The string is ignored: the overload exists to match the managed constructor, and
// CreateWithString takes only the object.
void Material::ctor(OrvaneString*) { CreateWithString(this); }

bool Material::HasProperty(int32_t nameID) { return OrvaneInternalCall(s_HasProperty, "VorelEngine.Material::HasProperty(System.Int32)")(this, nameID); }

// Unlike properties, keywords are not turned into ids.
void Material::EnableKeyword(OrvaneString* keyword)
{
    OrvaneInternalCall(s_EnableKeyword, "VorelEngine.Material::EnableKeyword(System.String)")(this, keyword);
}

void Material::DisableKeyword(OrvaneString* keyword)
{
    OrvaneInternalCall(s_DisableKeyword, "VorelEngine.Material::DisableKeyword(System.String)")(this, keyword);
}

void Material::SetFloatImpl(int32_t name, float value)
{
    OrvaneInternalCall(s_SetFloat, "VorelEngine.Material::SetFloatImpl(System.Int32,System.Single)")(this, name, value);
}

float Material::GetFloatImpl(int32_t name) { return OrvaneInternalCall(s_GetFloat, "VorelEngine.Material::GetFloatImpl(System.Int32)")(this, name); }

// The caller owns the result storage, which must stay valid for the length of the call.
void Material::GetColorImpl_Injected(int32_t name, Color* result)
{
    OrvaneInternalCall(s_GetColor, "VorelEngine.Material::GetColorImpl_Injected(System.Int32,VorelEngine.Color&)")(this, name, result);
}

void Material::SetColorImpl_Injected(int32_t name, Color* value)
{
    OrvaneInternalCall(s_SetColor, "VorelEngine.Material::SetColorImpl_Injected(System.Int32,VorelEngine.Color&)")(this, name, value);
}

Texture* Material::GetTextureImpl(int32_t name)
{
    return OrvaneInternalCall(s_GetTexture, "VorelEngine.Material::GetTextureImpl(System.Int32)")(this, name);
}

Color Material::GetColor(int32_t nameID)
{
    // Zeroed before the engine is given its address, so the returned colour has defined contents
    // even if nothing is written.
    Color result {};
    GetColorImpl_Injected(nameID, &result);
    return result;
}

// The value is this method's own copy, so its address can be passed without exposing the caller's
// colour.
void Material::SetColor(int32_t nameID, Color value) { SetColorImpl_Injected(nameID, &value); }

void Material::SetVector(OrvaneString* name, Vector4 value)
{
    // Vectors share the colour path: x, y, z and w become the four colour components in that
    // order, so (1, 2, 3, 4) is passed on with its values unchanged.
    Color asColor { value.x, value.y, value.z, value.w };
    SetColorImpl_Injected(PropertyID(name), &asColor);
}

// Each call makes a new managed string and looks its id up again. Code that reads the colour often
// can keep the id and call GetColor with it.
Color Material::get_color() { return GetColor(OrvaneNewString(kMainColorName)); }
void Material::set_color(Color value) { SetColor(OrvaneNewString(kMainColorName), value); }
Texture* Material::get_mainTexture() { return GetTexture(OrvaneNewString(kMainTextureName)); }
float Material::GetFloat(OrvaneString* name) { return GetFloatImpl(PropertyID(name)); }
void Material::SetFloat(OrvaneString* name, float value) { SetFloatImpl(PropertyID(name), value); }
// Integers are passed as floats, so 3 becomes 3.0. Beyond 16777216 not every integer fits a float:
// 16777217 arrives as 16777216.
void Material::SetInt(OrvaneString* name, int32_t value) { SetFloatImpl(PropertyID(name), static_cast<float>(value)); }
Texture* Material::GetTexture(OrvaneString* name) { return GetTextureImpl(PropertyID(name)); }
}

namespace
{
// Overloaded members have no single address, so these plain functions each pick one overload by
// parameter type for the registration below.
void Material_ctorShader(Material* self, Shader* shader) { self->ctor(shader); }
void Material_ctorMaterial(Material* self, Material* source) { self->ctor(source); }
void Material_ctorString(Material* self, OrvaneString* contents) { self->ctor(contents); }
// Selects the overload that takes a name; the one that takes an id is not registered under this
// managed name.
Color Material_GetColorByName(Material* self, OrvaneString* name) { return self->GetColor(name); }
void Material_SetColorByName(Material* self, OrvaneString* name, Color value) { self->SetColor(name, value); }
bool Material_HasPropertyByName(Material* self, OrvaneString* name) { return self->HasProperty(name); }
}

ORVANE_CLASS(VorelEngine::Material, "VorelEngine", "Material", kCoreModule, VorelEngine::Object)
{
    // Three constructors share one name and are told apart by their parameter types, so each
    // wrapper must keep the exact type of its managed counterpart.
    ORVANE_METHOD(".ctor", &Material_ctorShader, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Material_ctorMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Material_ctorString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_color", &VorelEngine::Material::get_color, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_color", &VorelEngine::Material::set_color, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetColor", &Material_GetColorByName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetColor", &Material_SetColorByName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetVector", &VorelEngine::Material::SetVector, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFloat", &VorelEngine::Material::GetFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFloat", &VorelEngine::Material::SetFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetInt", &VorelEngine::Material::SetInt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasProperty", &Material_HasPropertyByName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EnableKeyword", &VorelEngine::Material::EnableKeyword, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DisableKeyword", &VorelEngine::Material::DisableKeyword, kOrvaneInstance, kOrvaneNotVirtual);
}
// Registered here beside Material because PropertyToID is implemented above; it is static, so
// managed code can fetch an id without a shader instance.
ORVANE_CLASS(VorelEngine::Shader, "VorelEngine", "Shader", kCoreModule, VorelEngine::Object)
{
    ORVANE_METHOD("PropertyToID", &VorelEngine::Shader::PropertyToID, kOrvaneStatic, kOrvaneNotVirtual);
}
