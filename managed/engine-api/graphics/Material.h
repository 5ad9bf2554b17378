#pragma once
// Materials and shader property names as script code sees them. Every by-name member turns the
// name into the engine's property id on each call; colours and vectors travel as one 16-byte
// colour record.
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"

namespace VorelEngine
{
struct Shader;
struct Texture;

struct Material : Object
{
    // The engine material is made for this wrapper; a null or destroyed shader or source raises
    // ArgumentNullException. The string form logs that it is no longer supported and takes the
    // error shader; the text is not used.
    void ctor(Shader* shader);
    void ctor(Material* source);
    void ctor(OrvaneString* contents);
    static void CreateWithShader(Material* self, Shader* shader);
    static void CreateWithMaterial(Material* self, Material* source);
    static void CreateWithString(Material* self);

    // The main colour and main texture properties.
    Color get_color();
    void set_color(Color value);
    Texture* get_mainTexture();

    Color GetColor(OrvaneString* name) { return GetColor(PropertyID(name)); }
    Color GetColor(int32_t nameID);
    void SetColor(OrvaneString* name, Color value) { SetColor(PropertyID(name), value); }
    void SetColor(int32_t nameID, Color value);
    // x, y, z, w go into r, g, b, a.
    void SetVector(OrvaneString* name, Vector4 value);
    float GetFloat(OrvaneString* name);
    void SetFloat(OrvaneString* name, float value);
    // Stored as the float of the integer.
    void SetInt(OrvaneString* name, int32_t value);
    Texture* GetTexture(OrvaneString* name);
    bool HasProperty(OrvaneString* name) { return HasProperty(PropertyID(name)); }
    bool HasProperty(int32_t nameID);
    void EnableKeyword(OrvaneString* keyword);
    void DisableKeyword(OrvaneString* keyword);

    void SetFloatImpl(int32_t name, float value);
    float GetFloatImpl(int32_t name);
    void SetColorImpl_Injected(int32_t name, Color* value);
    void GetColorImpl_Injected(int32_t name, Color* result);
    Texture* GetTextureImpl(int32_t name);

private:
    static int32_t PropertyID(OrvaneString* name);
};

struct Shader : Object
{
    // Equal names give equal ids for the life of the process.
    static int32_t PropertyToID(OrvaneString* name);
};
}
