/*
 * Gives the two colour format names their single definition, as constant strings.
 */
#include "Platform/EAGL/CAEAGLLayer.h"

const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormat565";
