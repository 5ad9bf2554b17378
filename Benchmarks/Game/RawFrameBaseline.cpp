#include "Benchmarks/Game/RawFrameBaseline.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
const float kDegrees = 3.14159265358979f / 180.0f;

// Column-major 4 x 4 matrices, as GL takes them: element (row, column) at [column * 4 + row].
struct Matrix
{
    float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
};

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix product;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    }
    return product;
}

Matrix Translation(float x, float y, float z)
{
    Matrix t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

Matrix Scale(float x, float y, float z)
{
    Matrix s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    return s;
}

Matrix AxisRotation(int axis, float degrees)
{
    const float c = std::cos(degrees * kDegrees);
    const float s = std::sin(degrees * kDegrees);
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    Matrix r;
    r.m[a * 4 + a] = c;
    r.m[b * 4 + b] = c;
    r.m[a * 4 + b] = s;
    r.m[b * 4 + a] = -s;
    return r;
}

// The scene's Euler angles: about z, then x, then y.
Matrix Rotation(const float euler[3])
{
    return AxisRotation(1, euler[1]) * AxisRotation(0, euler[0]) * AxisRotation(2, euler[2]);
}

Matrix Transposed(const Matrix& a)
{
    Matrix t;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            t.m[column * 4 + row] = a.m[row * 4 + column];
    return t;
}

struct Placement
{
    float position[3];
    float rotation[3];
    float scale[3];
};

Matrix LocalToParent(const Placement& p)
{
    return Translation(p.position[0], p.position[1], p.position[2]) * Rotation(p.rotation) * Scale(p.scale[0], p.scale[1], p.scale[2]);
}

Matrix ParentToLocal(const Placement& p)
{
    return Scale(1.0f / p.scale[0], 1.0f / p.scale[1], 1.0f / p.scale[2]) * Transposed(Rotation(p.rotation)) *
        Translation(-p.position[0], -p.position[1], -p.position[2]);
}

// The title scene's renderers as a new game shows them: the ground and the four horizon strips
// around it, the lantern, the compass, the figure's chosen parts (placed under the figure) and the
// blinker.
struct ScenePart
{
    int32_t mesh;  // 0 cube, 1 sphere, 2 plane
    float color[4];
    bool onFigure;
    Placement placement;
};

const float kGround[4] = { 0.3f, 0.36f, 0.28f, 1.0f };
const float kLantern[4] = { 1.0f, 0.72f, 0.28f, 1.0f };
const float kBrass[4] = { 0.72f, 0.56f, 0.26f, 1.0f };
const float kCloak[4] = { 0.24f, 0.3f, 0.56f, 1.0f };

#define VOREL_COLOR(c) { c[0], c[1], c[2], c[3] }
const ScenePart kParts[] = {
    { 2, VOREL_COLOR(kGround), false, { { 0, 0, 0 }, { 0, 0, 0 }, { 3, 1, 3 } } },
    { 2, VOREL_COLOR(kGround), false, { { 0, -0.02f, 157.5f }, { 0, 0, 0 }, { 60, 1, 28.5f } } },
    { 2, VOREL_COLOR(kGround), false, { { 0, -0.02f, -157.5f }, { 0, 0, 0 }, { 60, 1, 28.5f } } },
    { 2, VOREL_COLOR(kGround), false, { { -157.5f, -0.02f, 0 }, { 0, 0, 0 }, { 28.5f, 1, 3 } } },
    { 2, VOREL_COLOR(kGround), false, { { 157.5f, -0.02f, 0 }, { 0, 0, 0 }, { 28.5f, 1, 3 } } },
    { 1, VOREL_COLOR(kLantern), false, { { -1, 0.6f, 0 }, { 0, 0, 0 }, { 0.6f, 0.9f, 0.6f } } },
    { 0, VOREL_COLOR(kBrass), false, { { 1.1f, 0.25f, 0.2f }, { 0, 30, 0 }, { 0.8f, 0.12f, 0.8f } } },
    { 0, VOREL_COLOR(kCloak), true, { { 0, 0.9f, 0 }, { 0, 0, 0 }, { 0.6f, 1.2f, 0.4f } } },
    { 0, VOREL_COLOR(kBrass), true, { { 0, 1.05f, -0.21f }, { 0, 0, 0 }, { 0.62f, 0.12f, 0.02f } } },
    { 0, VOREL_COLOR(kGround), true, { { 0, 0.15f, 0 }, { 0, 0, 0 }, { 0.7f, 0.3f, 0.5f } } },
    { 1, VOREL_COLOR(kLantern), true, { { 0, 1.72f, 0 }, { 0, 0, 0 }, { 0.4f, 0.4f, 0.4f } } },
    { 0, VOREL_COLOR(kBrass), true, { { 0, 2, 0 }, { 0, 0, 0 }, { 0.3f, 0.2f, 0.3f } } },
    { 1, VOREL_COLOR(kGround), true, { { -0.09f, 1.76f, -0.18f }, { 0, 0, 0 }, { 0.06f, 0.06f, 0.06f } } },
    { 1, VOREL_COLOR(kGround), true, { { 0.09f, 1.76f, -0.18f }, { 0, 0, 0 }, { 0.06f, 0.06f, 0.06f } } },
    { 1, VOREL_COLOR(kLantern), false, { { -1, 1.6f, 0 }, { 0, 0, 0 }, { 0.12f, 0.12f, 0.12f } } },
};
#undef VOREL_COLOR
const Placement kFigure = { { 0, 0, 1 }, { 0, 0, 0 }, { 1, 1, 1 } };
const Placement kCamera = { { 0, 1.6f, -6 }, { 8, 0, 0 }, { 1, 1, 1 } };
const float kCameraFieldOfView = 60.0f;
const float kCameraNear = 0.3f;
const float kCameraFar = 100.0f;
const float kBackground[4] = { 0.07f, 0.09f, 0.16f, 1.0f };
const float kSunRotation[3] = { 45, -30, 0 };
const float kSunColor[4] = { 1.0f, 0.95f, 0.85f, 1.0f };
const float kGlowPosition[3] = { -1, 1, -0.6f };
const float kGlowColor[4] = { 1.5f, 1.05f, 0.45f, 1.5f };  // colour times intensity 1.5
const float kGlowRange = 3.0f;
const float kAmbient[4] = { 0.2f, 0.2f, 0.2f, 1.0f };

enum Uniform
{
    kObjectToWorld,
    kWorldToObject,
    kMatrixVP,
    kColor,
    kLightColor,
    kLightPosition,
    kAmbientSky,
    kWorldToLight,
};
const char* const kUniformNames[] = {
    "vorel_ObjectToWorld", "vorel_WorldToObject", "vorel_MatrixVP", "_Color", "_LightColor0", "_WorldSpaceLightPos0",
    "vorel_AmbientSky", "vorel_WorldToLight",
};

// The two stages of a shader file: the text inside its "#ifdef VERTEX" and "#ifdef FRAGMENT" blocks.
bool SplitShader(const std::string& text, std::string& vertex, std::string& fragment)
{
    const std::string vertexStart = "#ifdef VERTEX\n";
    const std::string fragmentStart = "#ifdef FRAGMENT\n";
    const size_t v = text.find(vertexStart);
    const size_t f = text.find(fragmentStart);
    if (v == std::string::npos || f == std::string::npos || f < v)
        return false;
    const size_t vertexEnd = text.rfind("#endif", f);
    const size_t fragmentEnd = text.rfind("#endif");
    if (vertexEnd == std::string::npos || vertexEnd < v || fragmentEnd < f)
        return false;
    vertex = text.substr(v + vertexStart.size(), vertexEnd - v - vertexStart.size());
    fragment = text.substr(f + fragmentStart.size(), fragmentEnd - f - fragmentStart.size());
    return true;
}

GLuint CompileStage(GLenum stage, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string source = text.str();
    std::string vertex;
    std::string fragment;
    // Shared functions come in through the same include lines the data builder expands.
    if (!file || !ExpandIncludes(path.substr(0, path.rfind('/')), source) || !SplitShader(source, vertex, fragment))
    {
        error = path + ": no vertex and fragment stages";
        return 0;
    }
    const GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, vertex, error);
    const GLuint fragmentShader = vertexShader != 0 ? CompileStage(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (fragmentShader == 0)
    {
        glDeleteShader(vertexShader);
        error = path + ": " + error;
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindAttribLocation(program, 0, "in_POSITION0");
    glBindAttribLocation(program, 1, "in_NORMAL0");
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = path + ": " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
}

RawFrameBaseline::~RawFrameBaseline()
{
    Stop();
}

bool RawFrameBaseline::Start(int32_t width, int32_t height, const std::string& shaderFolder, std::string& error)
{
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE)
    {
        error = "no surfaceless EGL display";
        return false;
    }
    m_Display = display;
    const EGLint configAttributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = { EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE };
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count == 0 ||
        (m_Context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes)) == EGL_NO_CONTEXT ||
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) != EGL_TRUE)
    {
        m_Context = nullptr;
        error = "no OpenGL ES 3 context";
        return false;
    }

    // The layer's colour storage with a packed depth and stencil buffer, as the shell builds them.
    m_Width = width;
    m_Height = height;
    glGenRenderbuffers(2, m_Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        error = "incomplete framebuffer";
        return false;
    }

    const char* const shaderFiles[2] = { "/LitBase.glsl", "/LitAdd.glsl" };
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Programs[pass] = LinkProgram(shaderFolder + shaderFiles[pass], error);
        if (m_Programs[pass] == 0)
            return false;
        for (int uniform = 0; uniform < 8; ++uniform)
            m_Uniforms[pass][uniform] = glGetUniformLocation(m_Programs[pass], kUniformNames[uniform]);
    }

    const PrimitiveMeshKind kinds[3] = { kPrimitiveCube, kPrimitiveSphere, kPrimitivePlane };
    glGenVertexArrays(3, m_VertexArrays);
    glGenBuffers(6, m_Buffers);
    for (int mesh = 0; mesh < 3; ++mesh)
    {
        const PrimitiveGeometry geometry = MakePrimitiveGeometry(kinds[mesh]);
        glBindVertexArray(m_VertexArrays[mesh]);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[mesh * 2]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(geometry.vertices.size() * sizeof(PrimitiveVertex)), geometry.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[mesh * 2 + 1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(geometry.indices.size() * sizeof(uint16_t)), geometry.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex), reinterpret_cast<const void*>(offsetof(PrimitiveVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(PrimitiveVertex), reinterpret_cast<const void*>(offsetof(PrimitiveVertex, normal)));
        m_IndexCounts[mesh] = GLsizei(geometry.indices.size());
    }
    glBindVertexArray(0);

    const Matrix figureToWorld = LocalToParent(kFigure);
    const Matrix worldToFigure = ParentToLocal(kFigure);
    for (const ScenePart& part : kParts)
    {
        SceneObject object {};
        object.mesh = part.mesh;
        std::memcpy(object.color, part.color, sizeof(object.color));
        const Matrix toWorld = part.onFigure ? figureToWorld * LocalToParent(part.placement) : LocalToParent(part.placement);
        const Matrix toObject = part.onFigure ? ParentToLocal(part.placement) * worldToFigure : ParentToLocal(part.placement);
        std::memcpy(object.objectToWorld, toWorld.m, sizeof(object.objectToWorld));
        std::memcpy(object.worldToObject, toObject.m, sizeof(object.worldToObject));
        m_Objects.push_back(object);
    }

    // The camera looks along its +z; GL's eye space looks along -z, so z is mirrored.
    const float f = 1.0f / std::tan(0.5f * kCameraFieldOfView * kDegrees);
    Matrix projection;
    projection.m[0] = f * float(height) / float(width);
    projection.m[5] = f;
    projection.m[10] = (kCameraFar + kCameraNear) / (kCameraNear - kCameraFar);
    projection.m[11] = -1.0f;
    projection.m[14] = 2.0f * kCameraFar * kCameraNear / (kCameraNear - kCameraFar);
    projection.m[15] = 0.0f;
    const Matrix matrixVP = projection * Scale(1, 1, -1) * ParentToLocal(kCamera);
    std::memcpy(m_MatrixVP, matrixVP.m, sizeof(m_MatrixVP));

    m_ReadBack.resize(size_t(width) * size_t(height) * 4);
    m_Frame.resize(m_ReadBack.size());
    return true;
}

void RawFrameBaseline::DrawFrame(bool pointLightPass)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glViewport(0, 0, m_Width, m_Height);
    glDepthMask(GL_TRUE);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the meshes' front faces are clockwise on screen

    const Matrix sun = Rotation(kSunRotation);
    const float towardsSun[4] = { -sun.m[8], -sun.m[9], -sun.m[10], 0.0f };
    const float glowPosition[4] = { kGlowPosition[0], kGlowPosition[1], kGlowPosition[2], 1.0f };
    const Matrix worldToGlow = Scale(1.0f / kGlowRange, 1.0f / kGlowRange, 1.0f / kGlowRange) * Translation(-kGlowPosition[0], -kGlowPosition[1], -kGlowPosition[2]);
    for (const SceneObject& object : m_Objects)
    {
        glBindVertexArray(m_VertexArrays[object.mesh]);
        for (int pass = 0; pass < (pointLightPass ? 2 : 1); ++pass)
        {
            const int32_t* uniforms = m_Uniforms[pass];
            glUseProgram(m_Programs[pass]);
            glUniformMatrix4fv(uniforms[kObjectToWorld], 1, GL_FALSE, object.objectToWorld);
            glUniformMatrix4fv(uniforms[kWorldToObject], 1, GL_FALSE, object.worldToObject);
            glUniformMatrix4fv(uniforms[kMatrixVP], 1, GL_FALSE, m_MatrixVP);
            glUniform4fv(uniforms[kColor], 1, object.color);
            if (pass == 0)
            {
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
                glUniform4fv(uniforms[kLightColor], 1, kSunColor);
                glUniform4fv(uniforms[kLightPosition], 1, towardsSun);
                glUniform4fv(uniforms[kAmbientSky], 1, kAmbient);
            }
            else
            {
                glDepthMask(GL_FALSE);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                glUniform4fv(uniforms[kLightColor], 1, kGlowColor);
                glUniform4fv(uniforms[kLightPosition], 1, glowPosition);
                glUniformMatrix4fv(uniforms[kWorldToLight], 1, GL_FALSE, worldToGlow.m);
            }
            glDrawElements(GL_TRIANGLES, m_IndexCounts[object.mesh], GL_UNSIGNED_SHORT, nullptr);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // The present: read the colour back and turn it top row first.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, m_ReadBack.data());
    const size_t rowBytes = size_t(m_Width) * 4;
    for (int32_t row = 0; row < m_Height; ++row)
        std::memcpy(m_Frame.data() + size_t(row) * rowBytes, m_ReadBack.data() + size_t(m_Height - 1 - row) * rowBytes, rowBytes);
}

uint32_t RawFrameBaseline::Pixel(int32_t x, int32_t y) const
{
    uint32_t pixel = 0;
    std::memcpy(&pixel, m_Frame.data() + (size_t(y) * size_t(m_Width) + size_t(x)) * 4, 4);
    return pixel;
}

void RawFrameBaseline::Stop()
{
    // The display stays initialised: other contexts of the process may share it.
    if (m_Context == nullptr)
        return;
    glDeleteProgram(m_Programs[0]);
    glDeleteProgram(m_Programs[1]);
    glDeleteVertexArrays(3, m_VertexArrays);
    glDeleteBuffers(6, m_Buffers);
    glDeleteFramebuffers(1, &m_Framebuffer);
    glDeleteRenderbuffers(2, m_Renderbuffers);
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
    m_Context = nullptr;
    m_Display = nullptr;
}
