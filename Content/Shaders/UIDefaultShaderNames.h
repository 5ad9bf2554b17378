#pragma once

// Names that canvas drawing, the UI package and the built-in "UI/Default" shader (UIDefault.glsl)
// share. The shader declares each property and keyword under these names, so that canvases and
// stencil variants of its materials can switch them; they live beside the shader so that engine
// and managed code read one definition.
namespace UI
{
inline constexpr char kDefaultShaderName[] = "UI/Default";
// Clips fragments to "_ClipRect"; canvas drawing turns it on while a batch uses a clip rectangle.
inline constexpr char kClipRectKeyword[] = "VOREL_UI_CLIP_RECT";
// Discards nearly transparent fragments, so that a stencil write leaves them out; set with the
// alpha-clip property by materials that write the stencil.
inline constexpr char kAlphaClipKeyword[] = "VOREL_UI_ALPHA_CLIP";
inline constexpr char kAlphaClipProperty[] = "_UseAlphaClip";
// The integer properties a stencil variant sets, in this order: reference, operation,
// comparison, read mask, write mask, colour write mask.
inline constexpr const char* kStencilPropertyNames[] = { "_StencilRef", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask" };
}
