#include "managed/engine-api/ui/CanvasRenderer.h"

#include <algorithm>

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/ui/Canvas.h"

namespace
{
using VorelEngine::CanvasRenderer;
using VorelEngine::Material;
using VorelEngine::Mesh;
using VorelEngine::Texture;

void (*s_SetColor)(CanvasRenderer*, VorelEngine::Color*) = nullptr;
void (*s_GetColor)(CanvasRenderer*, VorelEngine::Color*) = nullptr;
bool (*s_GetCull)(CanvasRenderer*) = nullptr;
void (*s_SetCull)(CanvasRenderer*, int32_t) = nullptr;
bool (*s_GetHasMoved)(CanvasRenderer*) = nullptr;
int32_t (*s_GetAbsoluteDepth)(CanvasRenderer*) = nullptr;
void (*s_EnableRectClipping)(CanvasRenderer*, VorelEngine::Rect*) = nullptr;
void (*s_DisableRectClipping)(CanvasRenderer*) = nullptr;
int32_t (*s_GetMaterialCount)(CanvasRenderer*) = nullptr;
void (*s_SetMaterialCount)(CanvasRenderer*, int32_t) = nullptr;
void (*s_SetMaterial)(CanvasRenderer*, Material*, int32_t) = nullptr;
void (*s_SetPopMaterialCount)(CanvasRenderer*, int32_t) = nullptr;
void (*s_SetPopMaterial)(CanvasRenderer*, Material*, int32_t) = nullptr;
void (*s_SetHasPopInstruction)(CanvasRenderer*, int32_t) = nullptr;
void (*s_SetTexture)(CanvasRenderer*, Texture*) = nullptr;
void (*s_SetAlphaTexture)(CanvasRenderer*, Texture*) = nullptr;
void (*s_SetMesh)(CanvasRenderer*, Mesh*) = nullptr;
void (*s_Clear)(CanvasRenderer*) = nullptr;
}

namespace VorelEngine
{
void CanvasRenderer::SetColor(Color color)
{
    OrvaneInternalCall(s_SetColor, "VorelEngine.CanvasRenderer::SetColor_Injected(VorelEngine.Color&)")(this, &color);
}

Color CanvasRenderer::GetColor()
{
    Color color {};
    OrvaneInternalCall(s_GetColor, "VorelEngine.CanvasRenderer::GetColor_Injected(VorelEngine.Color&)")(this, &color);
    return color;
}

bool CanvasRenderer::get_cull() { return OrvaneInternalCall(s_GetCull, "VorelEngine.CanvasRenderer::get_cull()")(this); }
void CanvasRenderer::set_cull(bool value) { OrvaneInternalCall(s_SetCull, "VorelEngine.CanvasRenderer::set_cull(System.Boolean)")(this, value ? 1 : 0); }
bool CanvasRenderer::get_hasMoved() { return OrvaneInternalCall(s_GetHasMoved, "VorelEngine.CanvasRenderer::get_hasMoved()")(this); }

int32_t CanvasRenderer::get_absoluteDepth()
{
    return OrvaneInternalCall(s_GetAbsoluteDepth, "VorelEngine.CanvasRenderer::get_absoluteDepth()")(this);
}

void CanvasRenderer::EnableRectClipping(Rect rect)
{
    OrvaneInternalCall(s_EnableRectClipping, "VorelEngine.CanvasRenderer::EnableRectClipping_Injected(VorelEngine.Rect&)")(this, &rect);
}

void CanvasRenderer::DisableRectClipping() { OrvaneInternalCall(s_DisableRectClipping, "VorelEngine.CanvasRenderer::DisableRectClipping()")(this); }

int32_t CanvasRenderer::get_materialCount()
{
    return OrvaneInternalCall(s_GetMaterialCount, "VorelEngine.CanvasRenderer::get_materialCount()")(this);
}

void CanvasRenderer::set_materialCount(int32_t value)
{
    OrvaneInternalCall(s_SetMaterialCount, "VorelEngine.CanvasRenderer::set_materialCount(System.Int32)")(this, value);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    OrvaneInternalCall(s_SetMaterial, "VorelEngine.CanvasRenderer::SetMaterial(VorelEngine.Material,System.Int32)")(this, material, index);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    set_materialCount(std::max(1, get_materialCount()));
    SetMaterial(material, 0);
    SetTexture(texture);
}

void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    OrvaneInternalCall(s_SetPopMaterialCount, "VorelEngine.CanvasRenderer::set_popMaterialCount(System.Int32)")(this, value);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    OrvaneInternalCall(s_SetPopMaterial, "VorelEngine.CanvasRenderer::SetPopMaterial(VorelEngine.Material,System.Int32)")(this, material, index);
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    OrvaneInternalCall(s_SetHasPopInstruction, "VorelEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)")(this, value ? 1 : 0);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    OrvaneInternalCall(s_SetTexture, "VorelEngine.CanvasRenderer::SetTexture(VorelEngine.Texture)")(this, texture);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    OrvaneInternalCall(s_SetAlphaTexture, "VorelEngine.CanvasRenderer::SetAlphaTexture(VorelEngine.Texture)")(this, texture);
}

void CanvasRenderer::SetMesh(Mesh* mesh) { OrvaneInternalCall(s_SetMesh, "VorelEngine.CanvasRenderer::SetMesh(VorelEngine.Mesh)")(this, mesh); }
void CanvasRenderer::Clear() { OrvaneInternalCall(s_Clear, "VorelEngine.CanvasRenderer::Clear()")(this); }
}

ORVANE_CLASS(VorelEngine::CanvasRenderer, "VorelEngine", "CanvasRenderer", kUIModuleImage, VorelEngine::Component)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}
