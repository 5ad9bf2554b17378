#pragma once

// The engine's combined program text for the OpenGL ES device's draw tests: positions straight
// through, the colour from the "_Color" property.
inline const char kGLESFlatColorProgram[] =
    "#ifdef VERTEX\n#version 300 es\n"
    "in vec4 in_POSITION0;\n"
    "void main() { gl_Position = in_POSITION0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\n"
    "precision highp float;\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n";
