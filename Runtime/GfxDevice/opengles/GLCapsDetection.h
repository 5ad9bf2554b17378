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

// Settles the context level of the current context (written back to level), stores the
// vendor, renderer and version texts and the level in the capabilities, and prints them with
// the extension list. Runs once, right after the entry points are loaded.
void InitGLESGraphicsCaps(GLApiLayer& layer, GraphicsCaps& caps, int32_t& level);
