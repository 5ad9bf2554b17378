#pragma once

#include <cstdint>

class MeshRenderer;
class Object;
class Texture;
struct Vector3f;

// The GI debug view's drawing with three hidden materials ("Unlit/Color",
// "Hidden/GIDebug/TextureUV", "Hidden/GIDebug/UV1sAsPositions"), each made on first use from the
// shader of that name; a missing shader or a failed pass set-up skips what needed it. Every draw
// restores the viewport and matrices it changed. Main thread, after a camera rendered.

// The box of the world bounds, grown by 1 %, as lines in the scene.
void DrawBoundsBox(const Vector3f& centre, const Vector3f& extents);
// The texture in the lower-left corner inside a frame (white, or highlighted at scale 0 or less);
// above scale 0 a mesh renderer's lightmap layout is drawn over it.
void DrawTextureOverlay(Texture* texture, Object* object, int32_t textureType, float scale);
// The renderer's lightmap UVs as a wireframe in the current viewport: where it lies in its GI
// system for realtime texture types, its baked tiling for baked ones.
void DrawRendererUVWireframe(int32_t textureType, MeshRenderer& renderer);
