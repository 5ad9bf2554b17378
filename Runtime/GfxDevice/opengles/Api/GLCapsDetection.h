#pragma once

#include <cstdint>

class GLApiLayer;
struct GraphicsCaps;

// The context level in force for a requested level, given the GL version the driver reports:
// never above the request.
int32_t SettleGLContextLevel(int32_t requested, int32_t major, int32_t minor);

// What a GL version text says: the number after "OpenGL ES" (0 for another form) and the
// driver-version piece that follows it ("n/a" when there is none).
struct GLVersionText
{
    int32_t versionFromString;
    char driverVersion[64];
};
GLVersionText ParseGLVersionText(const char* version);

// The name of a context level in the device's log line, " <OpenGL ES 3.0>" and the like; with
// "force-clamped" the name says "(no extensions)". " <OpenGL>" for level 0 and unknown levels.
const char* GetGLESContextLevelName(int32_t level);
// What the device's log line puts between "OpenGL" and the version: " ES " for the ES levels
// 1-4, " " for the desktop levels.
const char* GetGLESContextFamilySeparator(int32_t level);

// Settles the context level of the current context (written back to level, never above the
// request), stores the vendor, renderer and version texts, and fills the capabilities and their
// OpenGL ES part from the layer's GL queries and extension tests. Runs once, right after the
// entry points are loaded; every query goes through the layer, so a layer whose query entry
// points answer from a script shows what a given driver would get.
void InitGLESGraphicsCaps(GLApiLayer& layer, GraphicsCaps& caps, int32_t& level);

// Extension rules that other parts of the back end share with detection.
bool HasInvalidateFramebuffer(const GLApiLayer& layer, int32_t level, bool clamped);
bool HasMultisampledRenderToTexture(const GLApiLayer& layer, bool clamped);
// Reads versionFromString of the capabilities.
bool HasTextureStorage(const GLApiLayer& layer, const GraphicsCaps& caps, int32_t level, bool clamped);
bool HasMultipleDrawBuffers(const GLApiLayer& layer, int32_t level);
// Reads the vendor flags of the capabilities.
bool HasDisjointTimerQuery(const GLApiLayer& layer, const GraphicsCaps& caps, bool clamped);
