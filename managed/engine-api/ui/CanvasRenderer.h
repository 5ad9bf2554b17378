#pragma once
// The native renderer of one UI element: it takes a copy of a mesh's geometry, its materials and
// textures, a colour multiplied into every vertex, a clip rectangle and a cull flag, and hands
// them to the canvas batching.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Rect.h"

namespace VorelEngine
{
struct Material;
struct Mesh;
struct Texture;

struct CanvasRenderer : Component
{
    void SetColor(Color color);
    Color GetColor();
    bool get_cull();
    void set_cull(bool value);
    // True when its transform changed since the canvases were last updated.
    bool get_hasMoved();
    // Drawing depth within its canvas; -1 when it is not drawn.
    int32_t get_absoluteDepth();
    // The rectangle is in the local space of its canvas.
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();

    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    void SetMaterial(Material* material, int32_t index);
    // At least one slot; the material goes into slot 0 and the texture is set.
    void SetMaterial(Material* material, Texture* texture);
    void set_popMaterialCount(int32_t value);
    void SetPopMaterial(Material* material, int32_t index);
    // Pop materials are drawn after all of the renderer's children.
    void set_hasPopInstruction(bool value);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    // Copies the mesh's geometry: the caller may refill the mesh at once.
    void SetMesh(Mesh* mesh);
    void Clear();
};
}
