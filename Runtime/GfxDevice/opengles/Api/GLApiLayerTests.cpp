/*
 * Exercises the OpenGL ES layer through the fixture's m_Layer, checking both what reaches GL and
 * what the layer believes about GL state. Two sets of replacement functions are put into the
 * layer's entry point table: one records a call and forwards it to the saved driver table, the
 * other returns answers set by the test. Both keep their data in static members, which outlive a
 * test, so a test sets or resets what it relies on before acting. The level and version text rules
 * at the end are plain functions and are tested without a context.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLCapsDetection.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// GL calls seen through wrapped entry points; each wrapper counts and forwards to the driver.
struct Calls
{
    // The counters are static because a GL entry point is a bare function pointer and has no
    // object to carry them. They keep their values from test to test until Reset runs.
    static inline int cullFace, enable, disable, useProgram, drawElements, vertexAttrib4fv, drawElementsBaseVertex;
    static inline GLuint lastBoundFramebuffer;
    static inline GLfloat lastAttribValue[4];
    // Copy of the table as it was before wrapping. The wrappers forward through it, so it has to
    // be filled before one of them is called.
    static inline GLEntryPoints real;

    // Leaves real alone, since the wrappers still need it, and also lastAttribValue, which is
    // overwritten by the next recorded call.
    static void Reset() { cullFace = enable = disable = useProgram = drawElements = vertexAttrib4fv = drawElementsBaseVertex = 0; lastBoundFramebuffer = 0; }
};

void CountedCullFace(GLenum mode) { ++Calls::cullFace; Calls::real.glCullFace(mode); }
void CountedEnable(GLenum capability) { ++Calls::enable; Calls::real.glEnable(capability); }
void CountedDisable(GLenum capability) { ++Calls::disable; Calls::real.glDisable(capability); }
void CountedUseProgram(GLuint program) { ++Calls::useProgram; Calls::real.glUseProgram(program); }
void CountedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) { ++Calls::drawElements; Calls::real.glDrawElements(mode, count, type, offset); }
void CountedDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset, GLint baseVertex)
{
    ++Calls::drawElementsBaseVertex;
    Calls::real.glDrawElementsBaseVertex(mode, count, type, offset, baseVertex);
}
// Records the name before forwarding, so a test sees what the layer asked for even if GL refuses
// to bind it.
void RecordedBindFramebuffer(GLenum target, GLuint name) { Calls::lastBoundFramebuffer = name; Calls::real.glBindFramebuffer(target, name); }
void RecordedVertexAttrib4fv(GLuint index, const GLfloat* value)
{
    ++Calls::vertexAttrib4fv;
    // Copies the four floats because the pointer belongs to the caller and need not stay valid
    // after the call.
    std::copy(value, value + 4, Calls::lastAttribValue);
    Calls::real.glVertexAttrib4fv(index, value);
}

// Wraps one layer's table. Entry points not replaced here still go straight to the driver and are
// not counted.
void WrapEntryPoints(GLEntryPoints& gl)
{
    // The copy has to come before the replacements. Wrapping the same table twice would save the
    // wrappers as the real functions, and each would then call itself without end.
    Calls::real = gl;
    Calls::Reset();
    gl.glCullFace = CountedCullFace;
    gl.glEnable = CountedEnable;
    gl.glDisable = CountedDisable;
    gl.glUseProgram = CountedUseProgram;
    gl.glDrawElements = CountedDrawElements;
    gl.glDrawElementsBaseVertex = CountedDrawElementsBaseVertex;
    gl.glBindFramebuffer = RecordedBindFramebuffer;
    gl.glVertexAttrib4fv = RecordedVertexAttrib4fv;
}

// Scripted answers a driver would give, for the rules a real context cannot show.
struct Script
{
    static inline const char* extensions = "";
    // Number of errors ScriptedGetError still has to hand out before it reports none.
    static inline int pendingErrors;
    static inline GLenum error = GL_INVALID_VALUE;
    static inline GLint compileStatus, infoLogLength;
};

// Names other than GL_EXTENSIONS get an empty string rather than null, so callers can read the
// result as text.
const uint8_t* ScriptedGetString(GLenum name)
{
    return reinterpret_cast<const uint8_t*>(name == GL_EXTENSIONS ? Script::extensions : "");
}
// Behaves like a queue holding the same error several times: each call takes one off, and 0, which
// is GL_NO_ERROR, ends a loop that polls until no error is left.
GLenum ScriptedGetError()
{
    if (Script::pendingErrors == 0)
        return 0;
    --Script::pendingErrors;
    return Script::error;
}
// The shader name is ignored, and a parameter other than GL_COMPILE_STATUS is answered with the
// log length.
void ScriptedGetShaderiv(GLuint, GLenum parameter, GLint* value)
{
    *value = parameter == GL_COMPILE_STATUS ? Script::compileStatus : Script::infoLogLength;
}

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search resumes one character after a hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class GLApiLayerTest : public GLTestContext
{
protected:
    GLint GetGLInteger(GLenum parameter) const { return m_Layer->GetInteger(parameter); }
};

TEST_F(GLApiLayerTest, EntryPointsOfTheLevelResolve)
{
    const GLEntryPoints& gl = m_Layer->gl;
    // Desktop-only and extension entry points may be absent on an ES context.
    const std::string optional = " glPolygonMode glLabelObjectEXT glGetObjectLabelEXT ";
// Applied to each entry of the typed list; the variadic part swallows whatever follows the name.
// The name is looked up with a space on both sides, so an optional name cannot excuse another one
// that merely contains it.
#define VOREL_CHECK_LOADED(name, ...) \
    EXPECT_TRUE(gl.name != nullptr || optional.find(" " #name " ") != std::string::npos) << #name;
    VOREL_GL_TYPED_ENTRY_POINTS(VOREL_CHECK_LOADED)
#undef VOREL_CHECK_LOADED
    for (GLProc proc : {gl.glTexStorage2D, gl.glTexStorage3D, gl.glBlitFramebuffer, gl.glGenSamplers,
             gl.glCopyImageSubData, gl.glProgramUniformMatrix4x3fv})
        EXPECT_NE(reinterpret_cast<void*>(proc), nullptr);

    EXPECT_EQ(GLApiLayer::Current(), m_Layer.get());
    EXPECT_EQ(m_Layer->GetLevel(), kGLESContextLevelES30);
    EXPECT_STRNE(m_Layer->GetString(0), "");
    EXPECT_STRNE(m_Layer->GetString(1), "");
    // Index 2 is the version text, the same string the detection test compares with
    // caps.versionString.
    EXPECT_NE(std::string(m_Layer->GetString(2)).find("OpenGL ES 3"), std::string::npos);
}

TEST_F(GLApiLayerTest, ExtensionQueriesMatchWholeNames)
{
    const std::string list = m_Layer->GetGLExtensionString().c_str();
    ASSERT_GT(list.size(), 1u);
    // The leading space lets a name be searched for together with its separators, and the next
    // line counts on it.
    ASSERT_EQ(list[0], ' ');
    // Cuts out the first name: in " GL_a GL_b" the second space is at 5, so 5 - 1 = 4 characters
    // from position 1 give "GL_a".
    const std::string first = list.substr(1, list.find(' ', 1) - 1);
    EXPECT_TRUE(m_Layer->HasGLExtension(first.c_str()));
    // With its last letter removed the name is still a substring of the list, so this fails if the
    // lookup accepts prefixes.
    EXPECT_FALSE(m_Layer->HasGLExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(m_Layer->HasGLExtension("GL_VOREL_not_an_extension"));

    // The same layer is asked before and after, which shows that the switch takes effect at the
    // time of the query and not just during Init.
    const char* arguments[] = {"player", "-no-extensions"};
    SetupCommandLine(2, arguments);
    EXPECT_FALSE(m_Layer->HasGLExtension(first.c_str()));
    // The command line is shared by the process, so it is emptied again before later tests ask for
    // extensions.
    SetupCommandLine(0, nullptr);
    EXPECT_TRUE(m_Layer->HasGLExtension(first.c_str()));
}

// Uses a second layer at the ES 2.0 level, where the extensions come from one glGetString text.
TEST_F(GLApiLayerTest, ExtensionStringOfES2FindsAnyWholeOccurrence)
{
    GLApiLayer layer;
    int32_t level = kGLESContextLevelES20;
    layer.Init(level);
    // Replaced after Init, so detection still talks to the driver and the later queries read the
    // script.
    layer.gl.glGetString = ScriptedGetString;
    // The longer name stands first on purpose. A lookup for GL_OES_texture_3D hits its prefix
    // there, has to reject it and must go on to the whole word at the end.
    Script::extensions = "GL_OES_texture_3D_compressed GL_EXT_a GL_OES_texture_3D";

    const std::pair<const char*, bool> cases[] =
    {
        {"GL_OES_texture_3D", true}, {"GL_OES_texture_3D_compressed", true}, {"GL_EXT_a", true},
        {"GL_OES_texture", false}, {"texture_3D", false}, {"GL_EXT", false}, {"", false},
    };
    for (const auto& [name, present] : cases)
        EXPECT_EQ(layer.HasGLExtension(name), present) << name;
    // At this level the text is passed on unchanged, without the leading space that the ES 3.0
    // list has.
    EXPECT_STREQ(layer.GetGLExtensionString().c_str(), Script::extensions);
}

TEST_F(GLApiLayerTest, WrappersIssueGLCallsOnlyForChanges)
{
    WrapEntryPoints(m_Layer->gl);
    // Starts from culling switched off, so that mode 2 below is a real change needing both
    // glEnable and glCullFace.
    m_Layer->SetCullMode(0);
    Calls::Reset();

    m_Layer->SetCullMode(2);
    m_Layer->SetCullMode(2);
    EXPECT_EQ(Calls::cullFace, 1);
    EXPECT_EQ(Calls::enable, 1);
    EXPECT_EQ(GetGLInteger(GL_CULL_FACE_MODE), GL_BACK);

    Calls::Reset();
    m_Layer->Enable(kGLBlend);
    m_Layer->Enable(kGLBlend);
    m_Layer->Disable(kGLBlend);
    m_Layer->Disable(kGLBlend);
    EXPECT_EQ(Calls::enable, 1);
    EXPECT_EQ(Calls::disable, 1);

    // Program 0 is already the current one in the cache, so the call is filtered out.
    m_Layer->UseProgram(0, false);
    EXPECT_EQ(Calls::useProgram, 0);
}

TEST_F(GLApiLayerTest, ResetStateRefillsCachesFromAKnownGLState)
{
    // State changed behind the layer's back is put right by the reset.
    GLuint texture = 0;
    // This entry point is stored as a generic function pointer and has to be cast to its true
    // signature before the call.
    auto genTextures = reinterpret_cast<void (*)(GLsizei, GLuint*)>(m_Layer->gl.glGenTextures);
    genTextures(1, &texture);
    // These calls go through the table and bypass the layer's methods, so its cached values no
    // longer match GL.
    m_Layer->gl.glActiveTexture(GL_TEXTURE3);
    m_Layer->gl.glBindTexture(GL_TEXTURE_2D, texture);
    m_Layer->gl.glEnable(GL_BLEND);
    m_Layer->gl.glCullFace(GL_FRONT);

    // Wrapped after the state was disturbed, so the counters hold just the calls made by
    // ResetState.
    WrapEntryPoints(m_Layer->gl);
    m_Layer->ResetState();
    EXPECT_TRUE(m_Layer->IsCacheValid());
    EXPECT_GT(Calls::disable, 0);
    EXPECT_EQ(Calls::cullFace, 1);
    EXPECT_EQ(GetGLInteger(GL_BLEND), 0);
    EXPECT_EQ(GetGLInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetGLInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // The stray texture was bound on unit 3, so that unit has to be active for the query. Unit 0
    // is selected again afterwards because the layer believes it is active.
    m_Layer->gl.glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(GetGLInteger(GL_TEXTURE_BINDING_2D), 0);
    m_Layer->gl.glActiveTexture(GL_TEXTURE0);

    for (int32_t unit = 0; unit < m_Layer->GetFeatures().textureUnitCount; ++unit)
        EXPECT_EQ(m_Layer->GetBoundTexture(unit), 0u) << unit;
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(m_Layer->GetBoundBuffer(slot), 0u) << slot;
    EXPECT_EQ(m_Layer->GetBoundFramebuffer(0).name, 0u);
    EXPECT_EQ(m_Layer->GetBoundFramebuffer(0).context, m_Layer->GetCurrentContext());
    EXPECT_EQ(m_Layer->GetCurrentProgram(), 0u);

    // Every wrapper reached GL while the cache was being rebuilt; afterwards repeats are filtered.
    Calls::Reset();
    // The known state includes back-face culling and an enabled depth test, so asking for both
    // again must not reach GL.
    m_Layer->SetCullMode(2);
    m_Layer->Enable(kGLDepthTest);
    EXPECT_EQ(Calls::cullFace + Calls::enable, 0);
}

// Framebuffer objects are not shared between contexts, so a name from one context may mean
// nothing, or a different object, in another. The layer therefore gets the owning context along
// with the name.
TEST_F(GLApiLayerTest, ForeignContextObjectsBindAnInvalidName)
{
    WrapEntryPoints(m_Layer->gl);
    void* contextA = m_Layer->GetCurrentContext();
    ASSERT_NE(contextA, kGLNoContext);
    GLuint framebuffer = 0;
    reinterpret_cast<void (*)(GLsizei, GLuint*)>(m_Layer->gl.glGenFramebuffers)(1, &framebuffer);

    m_Layer->BindFramebuffer(0, {framebuffer, contextA});
    EXPECT_EQ(Calls::lastBoundFramebuffer, framebuffer);
    // Leaves the first context on its default framebuffer before switching away.
    m_Layer->BindFramebuffer(0, {0, contextA});

    std::shared_ptr<EAGLContext> other = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    // The context was changed without the layer's help; the reset makes it pick up the one that is
    // now current.
    m_Layer->ResetState();
    ASSERT_NE(m_Layer->GetCurrentContext(), contextA);
    EXPECT_FALSE(m_Layer->SetCurrentContext(kGLNoContext));

    // Same name as before, but its owner is no longer current, so kGLUnknown is bound in its
    // place.
    m_Layer->BindFramebuffer(0, {framebuffer, contextA});
    EXPECT_EQ(Calls::lastBoundFramebuffer, kGLUnknown);

    // The default framebuffer (name 0) of any context binds as it is.
    m_Layer->BindFramebuffer(0, {0, contextA});
    EXPECT_EQ(Calls::lastBoundFramebuffer, 0u);
    // Makes the fixture's own context current again before the test ends.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
}

TEST_F(GLApiLayerTest, ErrorReportsStopAfterEleven)
{
    m_Layer->gl.glGetError = ScriptedGetError;
    // One more than the limit lets through: eleven errors are reported, the count then exceeds 10
    // and polling stops, which leaves 12 - 11 = 1 pending.
    Script::pendingErrors = 12;
    Script::error = GL_INVALID_VALUE;
    ConsoleCapture console;
    EXPECT_FALSE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
    EXPECT_EQ(CountOccurrences(console.Text(), "GL_INVALID_VALUE: Numeric argument out of range"), 11);
    EXPECT_TRUE(console.Contains("GLES: error count exceeds 10, stop reporting errors"));
    EXPECT_EQ(Script::pendingErrors, 1);

    console.Clear();
    // The single error left over is now returned with a code that has no text. The label passed in
    // becomes the prefix of the message.
    Script::error = 0x9999;
    EXPECT_FALSE(CheckGLErrors(*m_Layer, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__));
    EXPECT_TRUE(console.Contains("OPENGL NATIVE PLUG-IN ERROR: Unknown error"));
    EXPECT_FALSE(console.Contains("stop reporting"));
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));

    // Without glGetError there is nothing to ask, and the check counts as passed.
    m_Layer->gl.glGetError = nullptr;
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}

TEST_F(GLApiLayerTest, ShaderAndProgramOperations)
{
    const char* vertexSource = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
    const char* fragmentSource = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    // Stage 0 is the vertex shader and stage 4 the fragment shader. CreateProgram takes the
    // shaders in stage order, with 0 for a stage that is not used.
    GLuint vertex = CompileShader(*m_Layer, 0, vertexSource);
    GLuint fragment = CompileShader(*m_Layer, 4, fragmentSource);
    ASSERT_TRUE(CheckShaderCompiled(*m_Layer, vertex));
    ASSERT_TRUE(CheckShaderCompiled(*m_Layer, fragment));
    GLuint program = CreateProgram(*m_Layer, vertex, 0, 0, 0, fragment);
    LinkProgram(*m_Layer, program);
    ASSERT_TRUE(CheckProgramLinked(*m_Layer, program));
    DetachShaders(*m_Layer, program, vertex, 0, 0, 0, fragment);
    // The helper takes the name by reference and overwrites it with kGLUnknown. The fragment
    // shader is kept, as the failing link below needs it.
    DeleteShader(*m_Layer, vertex);
    EXPECT_EQ(vertex, kGLUnknown);

    // Deleting the current program makes the layer forget it, so the next use reaches GL.
    WrapEntryPoints(m_Layer->gl);
    m_Layer->UseProgram(program, false);
    // Saved because DeleteProgram overwrites its argument.
    const GLuint deleted = program;
    DeleteProgram(*m_Layer, program);
    EXPECT_EQ(program, kGLUnknown);
    EXPECT_EQ(m_Layer->GetCurrentProgram(), 0u);
    Calls::Reset();
    // GL may hand out a deleted name again, so a cache that still held it would wrongly filter the
    // first use of a new program. Here just the call is counted, not its success.
    m_Layer->UseProgram(deleted, false);
    EXPECT_EQ(Calls::useProgram, 1);
    m_Layer->UseProgram(0, false);

    ConsoleCapture console;
    GLuint broken = CompileShader(*m_Layer, 4, "#version 300 es\nthis is not glsl\n");
    EXPECT_FALSE(CheckShaderCompiled(*m_Layer, broken));
    EXPECT_EQ(broken, kGLUnknown);
    EXPECT_FALSE(console.Contains("no infolog provided"));
    EXPECT_FALSE(console.Text().empty());

    // A program with a fragment shader alone does not link in OpenGL ES, which gives a dependable
    // link failure.
    GLuint unlinked = CreateProgram(*m_Layer, 0, 0, 0, 0, fragment);
    LinkProgram(*m_Layer, unlinked);
    EXPECT_FALSE(CheckProgramLinked(*m_Layer, unlinked));
    EXPECT_EQ(unlinked, kGLUnknown);
    EXPECT_TRUE(console.Contains("-------- GLSL link error: "));
    DeleteShader(*m_Layer, fragment);
    // The steps above raise GL errors on purpose; this takes them out of the queue, and the result
    // is ignored.
    CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__);
}

TEST_F(GLApiLayerTest, EmptyCompileLogIsReported)
{
    GLuint shader = CompileShader(*m_Layer, 0, "");
    // The query is replaced after the compile, so the check sees a failed status with a log length
    // of 0 whatever the driver made of the empty source.
    m_Layer->gl.glGetShaderiv = ScriptedGetShaderiv;
    Script::compileStatus = 0;
    Script::infoLogLength = 0;
    ConsoleCapture console;
    EXPECT_FALSE(CheckShaderCompiled(*m_Layer, shader));
    EXPECT_TRUE(console.Contains("GLSL compilation failed, no infolog provided"));
    EXPECT_EQ(shader, kGLUnknown);
}

TEST_F(GLApiLayerTest, ConstantVertexAttributesDisableTheArray)
{
    WrapEntryPoints(m_Layer->gl);
    // With these arguments the offset picks a constant value instead of a position in vertex data:
    // format 0 with offset 12 gives (1, 0, 0, -1), and format 2 with offset 4 gives (1, 0, 0, 1).
    struct Case { int32_t format; uint64_t offset; GLfloat expected[4]; };
    const Case cases[] =
    {
        {0, 0, {0, 0, -1, 0}}, {0, 12, {1, 0, 0, -1}}, {2, 0, {0, 0, 1, 0}}, {2, 4, {1, 0, 0, 1}},
        {2, 8, {1, 1, 1, 1}}, {2, 16, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        m_Layer->SetVertexAttrib(3, 0, c.format, 4, 0, c.offset);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Calls::lastAttribValue[i], c.expected[i]) << c.format << " " << c.offset << " " << i;
    }
    // The call below repeats the last row of the table, so the value is already set and the count
    // must stay the same.
    const int32_t calls = Calls::vertexAttrib4fv;
    m_Layer->SetVertexAttrib(3, 0, 2, 4, 0, 16);
    EXPECT_EQ(Calls::vertexAttrib4fv, calls);
}

TEST_F(GLApiLayerTest, ThirtyTwoBitIndexDrawIsSkippedWithoutSupport)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global, so the original value is kept and put back for the tests that follow.
    const bool supported = caps.Supports32BitIndices();
    caps.SetSupports32BitIndices(false);
    WrapEntryPoints(m_Layer->gl);
    ConsoleCapture console;
    // The last argument is the index size in bytes; 4 asks for 32 bit indices, while the base
    // vertex test passes 2.
    m_Layer->DrawElements(0, 0, 3, 0, 1, 4);
    EXPECT_EQ(Calls::drawElements, 0);
    EXPECT_EQ(CountOccurrences(console.Text(), "OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"), 1);
    caps.SetSupports32BitIndices(supported);
}

TEST_F(GLApiLayerTest, BaseVertexDrawsNeedTheirSupport)
{
    GLuint buffer = m_Layer->CreateBuffer(0, 64, nullptr, GL_STATIC_DRAW);
    m_Layer->BindBuffer(0, buffer);
    WrapEntryPoints(m_Layer->gl);
    m_Layer->GetFeatures().hasBaseVertex = true;
    // The 7 is the base vertex; being nonzero, it makes the draw need glDrawElementsBaseVertex.
    m_Layer->DrawElements(0, 0, 3, 7, 1, 2);
    EXPECT_EQ(Calls::drawElementsBaseVertex, 1);
    EXPECT_EQ(Calls::drawElements, 0);

    // Without support the draw still happens, without the base vertex.
    m_Layer->GetFeatures().hasBaseVertex = false;
    m_Layer->DrawElements(0, 0, 3, 7, 1, 2);
    // The counters were not reset in between, so 1 means the second draw added no base vertex
    // call.
    EXPECT_EQ(Calls::drawElementsBaseVertex, 1);
    EXPECT_EQ(Calls::drawElements, 1);
    m_Layer->DeleteBuffer(buffer);
    // No framebuffer is bound on the surfaceless context, so GL refuses the draws themselves.
    m_Layer->gl.glGetError = nullptr;
}

TEST_F(GLApiLayerTest, StencilStateIsComparedByObjectAndReference)
{
    StencilStateDesc desc;
    desc.stencilEnable = 1;
    desc.readMask = 0x0F;
    desc.writeMask = 0xF0;
    // The order is compare function, pass, fail, depth fail: 3 becomes GL_EQUAL, 2 GL_REPLACE, 1
    // GL_ZERO and 7 GL_DECR_WRAP, as the queries below confirm.
    desc.front = {3, 2, 1, 7};
    GLStencilStateGL state = {};
    TranslateStencilState(desc, state);
    WrapEntryPoints(m_Layer->gl);

    m_Layer->SetStencilState(&state, 5);
    EXPECT_EQ(Calls::enable, 1);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_WRITEMASK), 0xF0);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_FAIL), GL_ZERO);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR_WRAP);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);

    // The same object and reference again reach no GL call, even after a reset.
    m_Layer->ResetState();
    Calls::Reset();
    m_Layer->SetStencilState(&state, 5);
    EXPECT_EQ(Calls::enable + Calls::disable, 0);
    // The reference is part of the comparison, so the same object with 6 instead of 5 is applied
    // again and the stencil test enabled.
    m_Layer->SetStencilState(&state, 6);
    EXPECT_EQ(GetGLInteger(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(Calls::enable, 1);
}

TEST_F(GLApiLayerTest, MissingEntryPointsAreNeverCalled)
{
    // An empty table makes every entry point null. The calls below have to return without jumping
    // through one, and queries fall back to false, an empty string or 0.
    m_Layer->gl = GLEntryPoints();
    const float color[4] = {0, 0, 0, 0};
    m_Layer->ResetState();
    m_Layer->SetCullMode(1);
    m_Layer->DrawArrays(0, 0, 3, 2);
    m_Layer->DrawElements(0, 0, 3, 7, 1, 2);
    m_Layer->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, color, true, 1.0f, 0);
    m_Layer->SetVertexAttrib(0, 1, 0, 4, 16, 0);
    EXPECT_FALSE(m_Layer->HasGLExtension("GL_EXT_a"));
    EXPECT_STREQ(m_Layer->GetString(0), "");
    GLuint shader = CompileShader(*m_Layer, 0, "");
    EXPECT_EQ(shader, 0u);
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}
}

namespace
{
// The result is the lower of two limits. A request of 3 on a 2.0 driver settles at 1, a request of
// 2 on a 3.2 driver stays at 2, and a request of 12 on 4.1 comes down to 8.
TEST(GLCapsDetection, LevelNeverExceedsTheRequestOrTheDriver)
{
    struct Case { int32_t requested, major, minor, expected; };
    const Case cases[] =
    {
        {4, 3, 0, 2}, {2, 3, 2, 2}, {4, 3, 2, 4}, {3, 2, 0, 1}, {1, 3, 2, 1},
        {12, 4, 1, 8}, {12, 4, 5, 12}, {12, 3, 3, 6}, {12, 3, 1, 5}, {7, 4, 5, 7}, {12, 5, 0, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettleGLContextLevel(c.requested, c.major, c.minor), c.expected) << c.requested << " " << c.major << "." << c.minor;
}

// The driver text is the single word after the version number, or "n/a" if there is none. Repeated
// spaces are skipped and letter case matters; text that does not begin with OpenGL ES gives
// version 0.
TEST(GLCapsDetection, VersionTextGivesTheESVersionAndDriver)
{
    struct Case { const char* text; int32_t version; const char* driver; };
    const Case cases[] =
    {
        {"OpenGL ES 3.0 V@1.2 build 7", 3, "V@1.2"}, {"OpenGL ES 3.2", 3, "n/a"}, {"  OpenGL  ES  2.0  x", 2, "x"},
        {"4.5 (Core Profile) Mesa", 0, "n/a"}, {"OpenGL 4.5", 0, "n/a"}, {"opengl es 3.0 x", 0, "n/a"}, {"", 0, "n/a"},
    };
    for (const Case& c : cases)
    {
        const GLVersionText parsed = ParseGLVersionText(c.text);
        EXPECT_EQ(parsed.versionFromString, c.version) << c.text;
        EXPECT_STREQ(parsed.driverVersion, c.driver) << c.text;
    }
}

TEST_F(GLApiLayerTest, DetectionPrintsTheContextAndClampsLimits)
{
    ConsoleCapture console;
    GLApiLayer layer;
    int32_t level = kGLESContextLevelES31AEP;
    // Init takes the level by reference and can lower it, hence the check that the request came
    // back unchanged.
    layer.Init(level);
    EXPECT_EQ(level, kGLESContextLevelES31AEP);
    EXPECT_EQ(layer.GetLevel(), level);
    EXPECT_TRUE(console.Contains("Renderer: "));
    EXPECT_TRUE(console.Contains("Vendor:   "));
    EXPECT_TRUE(console.Contains("Version:  OpenGL ES 3"));
    EXPECT_TRUE(console.Contains("GLES:     3\n"));
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_STREQ(caps.versionString.c_str(), layer.GetString(2));
    EXPECT_STRNE(caps.rendererString.c_str(), "");

    // The driver offers at least 16 attributes, so the 15 below must come from the layer's own
    // limit.
    ASSERT_GE(layer.GetInteger(GL_MAX_VERTEX_ATTRIBS), 16);
    EXPECT_EQ(layer.GetFeatures().vertexAttributeCount, 15);
}
}
