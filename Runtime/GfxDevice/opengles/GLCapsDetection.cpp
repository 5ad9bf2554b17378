/*
 * Works out which GL context level the device runs at, then records and prints what the driver
 * says about itself. InitGLESGraphicsCaps reads the version numbers, has SettleGLContextLevel
 * lower the requested level to what they support, and writes the result back through level and
 * into the capabilities. ParseGLVersionText takes the version text apart only for the driver
 * version and the console output; the level never depends on it.
 */
#include "Runtime/GfxDevice/opengles/GLCapsDetection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/GLEnums.h"
#include "Runtime/Logging/LogSystem.h"

int32_t SettleGLContextLevel(int32_t requested, int32_t major, int32_t minor)
{
    if (requested == kGLESContextLevelES20)
        return requested;
    // Starts from the highest level, so a version that no case below matches leaves the request as
    // it is. ES 3.1, for one, keeps whatever ES level was asked for.
    int32_t detected = kGLESContextLevelDesktop45;
    if (IsDesktopGLLevel(requested))
    {
        // GL 4.0 is level 7 and 4.5 is level 12, so a request for 12 on a 4.1 driver settles at 8.
        if (major == 4)
            detected = minor + 7;
        else if (major == 3)
            detected = minor <= 2 ? 5 : 6;
    }
    else if (major == 2)
        detected = kGLESContextLevelES20;
    else if (major == 3 && minor == 0)
        detected = kGLESContextLevelES30;
    return std::min(requested, detected);
}

GLVersionText ParseGLVersionText(const char* version)
{
    GLVersionText result = {0, "n/a"};
    const char* pieces[4] = {};
    size_t lengths[4] = {};
    int32_t count = 0;
    for (const char* at = version != nullptr ? version : ""; *at != '\0' && count < 4;)
    {
        while (*at == ' ')
            ++at;
        if (*at == '\0')
            break;
        const char* end = std::strchr(at, ' ');
        const size_t length = end != nullptr ? size_t(end - at) : std::strlen(at);
        // Pieces point into the caller's text and are not terminated, so their lengths are kept
        // alongside.
        pieces[count] = at;
        lengths[count++] = length;
        at += length;
    }
    auto is = [&](int32_t index, const char* word) {
        return lengths[index] == std::strlen(word) && std::strncmp(pieces[index], word, lengths[index]) == 0;
    };
    if (count >= 3 && is(0, "OpenGL") && is(1, "ES"))
    {
        // atoi stops at the dot, so "3.2" gives 3.
        result.versionFromString = std::atoi(pieces[2]);
        if (count > 3)
            std::snprintf(result.driverVersion, sizeof(result.driverVersion), "%.*s", int(lengths[3]), pieces[3]);
    }
    return result;
}

void InitGLESGraphicsCaps(GLApiLayer& layer, GraphicsCaps& caps, int32_t& level)
{
    int32_t major = 2, minor = 0;
    // ES 2.0 has no GL_MAJOR_VERSION query, so 2.0 is assumed there.
    if (level != kGLESContextLevelES20)
    {
        major = layer.GetInteger(GL_MAJOR_VERSION);
        minor = layer.GetInteger(GL_MINOR_VERSION);
    }
    level = SettleGLContextLevel(level, major, minor);
    caps.glesLevel = level;
    caps.glMajorVersion = major;
    caps.glMinorVersion = minor;

    caps.vendorString = layer.GetString(0);
    caps.rendererString = layer.GetString(1);
    caps.versionString1 = layer.GetString(2);
    const GLVersionText version = ParseGLVersionText(layer.GetString(2));
    caps.versionString2 = version.driverVersion;
    // Index 6 is read only after six characters have matched, so at worst it is the terminator.
    const bool startsWithOpenGL = std::strncmp(layer.GetString(2), "OpenGL", 6) == 0
        && (layer.GetString(2)[6] == ' ' || layer.GetString(2)[6] == '\0');
    core::string deviceVersion(startsWithOpenGL ? "" : "OpenGL ");
    deviceVersion += layer.GetString(2);
    caps.versionString = deviceVersion;

    PrintToConsole("Renderer: %s\n", layer.GetString(1));
    PrintToConsole("Vendor:   %s\n", layer.GetString(0));
    PrintToConsole("Version:  %s\n", layer.GetString(2));
    PrintToConsole("GLES:     %d\n", int(version.versionFromString));
    const core::string extensions = layer.GetGLExtensionString();
    if (extensions.empty())
        PrintToConsole("glGetString(GL_EXTENSIONS) - failure");
    else
        PrintTextByLines(extensions.c_str());
}
