/*
 * Declares the table of GL function pointers that the back end calls through. Two macro lists
 * supply the names, so a name written once becomes a field with the same spelling. Names in the
 * first list get their full signature and can be called directly, while names in the second get
 * the generic GLProc and need a cast to their signature at the call. A table starts out with null
 * fields, and LoadGLEntryPoints then fills it for one context level, so a field the driver may
 * lack has to be tested before it is called.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// These aliases have to keep the width and signedness that the GL ABI gives each type, because
// driver functions are called directly through pointers built from them. A wrong width would still
// compile here and then pass damaged arguments at run time.
typedef uint32_t GLenum;
// Also holds object names. The glGen functions do not hand out 0, which GL reserves for no object
// or for the default one.
typedef uint32_t GLuint;
// Signed, since some results use negative values: glGetUniformLocation gives -1 for a name that is
// not an active uniform.
typedef int32_t GLint;
typedef int32_t GLsizei;
// A set of flag bits joined with OR, such as the mask for glClear, where a GLenum holds one value.
typedef uint32_t GLbitfield;
// One byte, with 0 for false and 1 for true. From glUnmapBuffer a false result means the buffer's
// contents were lost while it was mapped.
typedef uint8_t GLboolean;
typedef float GLfloat;
typedef char GLchar;
// As wide as a pointer, so on 64-bit targets a byte offset into a buffer can go past the 2 GB
// reach of GLint.
typedef intptr_t GLintptr;
typedef intptr_t GLsizeiptr;
// Stands for an entry point whose signature is not known at this place. C++ allows a function
// pointer to be cast to this type and back, but the call itself must use the real signature or its
// behaviour is undefined.
typedef void (*GLProc)();
// Opaque handle that glFenceSync returns, glClientWaitSync waits on and glDeleteSync releases. The
// standard GL headers declare GLsync as a pointer to struct __GLsync, so including them in the
// same source file as this header gives conflicting typedefs.
typedef void* GLsync;

// Entry points the layer itself calls, with their signatures: X(name, return type, parameters).
#define VOREL_GL_TYPED_ENTRY_POINTS(X) \
    X(glActiveTexture, void, (GLenum)) \
    X(glAttachShader, void, (GLuint, GLuint)) \
    X(glBindAttribLocation, void, (GLuint, GLuint, const GLchar*)) \
    X(glBindBuffer, void, (GLenum, GLuint)) \
    X(glBindBufferBase, void, (GLenum, GLuint, GLuint)) \
    X(glBindFramebuffer, void, (GLenum, GLuint)) \
    X(glBindSampler, void, (GLuint, GLuint)) \
    X(glBindTexture, void, (GLenum, GLuint)) \
    X(glBindVertexArray, void, (GLuint)) \
    X(glBlendEquationSeparate, void, (GLenum, GLenum)) \
    X(glBlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum)) \
    X(glBufferData, void, (GLenum, GLsizeiptr, const void*, GLenum)) \
    X(glBufferSubData, void, (GLenum, GLintptr, GLsizeiptr, const void*)) \
    X(glClear, void, (GLbitfield)) \
    X(glClientWaitSync, GLenum, (GLsync, GLbitfield, uint64_t)) \
    X(glCopyBufferSubData, void, (GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr)) \
    X(glDeleteSync, void, (GLsync)) \
    X(glFenceSync, GLsync, (GLenum, GLbitfield)) \
    X(glFlushMappedBufferRange, void, (GLenum, GLintptr, GLsizeiptr)) \
    X(glMapBufferRange, void*, (GLenum, GLintptr, GLsizeiptr, GLbitfield)) \
    X(glUnmapBuffer, GLboolean, (GLenum)) \
    X(glClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat)) \
    X(glClearDepthf, void, (GLfloat)) \
    X(glClearStencil, void, (GLint)) \
    X(glColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean)) \
    X(glCompileShader, void, (GLuint)) \
    X(glCreateProgram, GLuint, ()) \
    X(glCreateShader, GLuint, (GLenum)) \
    X(glCullFace, void, (GLenum)) \
    X(glDeleteBuffers, void, (GLsizei, const GLuint*)) \
    X(glDeleteProgram, void, (GLuint)) \
    X(glDeleteShader, void, (GLuint)) \
    X(glDeleteVertexArrays, void, (GLsizei, const GLuint*)) \
    X(glDepthFunc, void, (GLenum)) \
    X(glDepthMask, void, (GLboolean)) \
    X(glDetachShader, void, (GLuint, GLuint)) \
    X(glDisable, void, (GLenum)) \
    X(glDisableVertexAttribArray, void, (GLuint)) \
    X(glDrawArrays, void, (GLenum, GLint, GLsizei)) \
    X(glDispatchCompute, void, (GLuint, GLuint, GLuint)) \
    X(glDispatchComputeIndirect, void, (GLintptr)) \
    X(glDrawArraysIndirect, void, (GLenum, const void*)) \
    X(glDrawArraysInstanced, void, (GLenum, GLint, GLsizei, GLsizei)) \
    X(glDrawElements, void, (GLenum, GLsizei, GLenum, const void*)) \
    X(glDrawElementsBaseVertex, void, (GLenum, GLsizei, GLenum, const void*, GLint)) \
    X(glDrawElementsInstanced, void, (GLenum, GLsizei, GLenum, const void*, GLsizei)) \
    X(glDrawElementsIndirect, void, (GLenum, GLenum, const void*)) \
    X(glDrawElementsInstancedBaseVertex, void, (GLenum, GLsizei, GLenum, const void*, GLsizei, GLint)) \
    X(glBeginTransformFeedback, void, (GLenum)) \
    X(glEndTransformFeedback, void, ()) \
    X(glCheckFramebufferStatus, GLenum, (GLenum)) \
    X(glDeleteFramebuffers, void, (GLsizei, const GLuint*)) \
    X(glDrawBuffers, void, (GLsizei, const GLenum*)) \
    X(glEnable, void, (GLenum)) \
    X(glGenFramebuffers, void, (GLsizei, GLuint*)) \
    X(glEnableVertexAttribArray, void, (GLuint)) \
    X(glFinish, void, ()) \
    X(glFlush, void, ()) \
    X(glFrontFace, void, (GLenum)) \
    X(glGenBuffers, void, (GLsizei, GLuint*)) \
    X(glGenVertexArrays, void, (GLsizei, GLuint*)) \
    X(glGetError, GLenum, ()) \
    X(glGetIntegerv, void, (GLenum, GLint*)) \
    X(glGetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(glGetProgramiv, void, (GLuint, GLenum, GLint*)) \
    X(glGetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(glGetShaderiv, void, (GLuint, GLenum, GLint*)) \
    X(glGetString, const uint8_t*, (GLenum)) \
    X(glGetStringi, const uint8_t*, (GLenum, GLuint)) \
    X(glGetUniformLocation, GLint, (GLuint, const GLchar*)) \
    X(glIsVertexArray, GLboolean, (GLuint)) \
    X(glLinkProgram, void, (GLuint)) \
    X(glPatchParameteri, void, (GLenum, GLint)) \
    X(glPixelStorei, void, (GLenum, GLint)) \
    X(glPolygonMode, void, (GLenum, GLenum)) \
    X(glShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*)) \
    X(glStencilFuncSeparate, void, (GLenum, GLenum, GLint, GLuint)) \
    X(glStencilMask, void, (GLuint)) \
    X(glStencilOpSeparate, void, (GLenum, GLenum, GLenum, GLenum)) \
    X(glUniform1i, void, (GLint, GLint)) \
    X(glUniform4fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(glUseProgram, void, (GLuint)) \
    X(glVertexAttrib4fv, void, (GLuint, const GLfloat*)) \
    X(glVertexAttribIPointer, void, (GLuint, GLint, GLenum, GLsizei, const void*)) \
    X(glVertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(glLabelObjectEXT, void, (GLenum, GLuint, GLsizei, const GLchar*)) \
    X(glGetObjectLabelEXT, void, (GLenum, GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(glDebugMessageInsert, void, (GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar*))

// Entry points other parts of the back end call; the layer only loads them.
#define VOREL_GL_OTHER_ENTRY_POINTS(X) \
    X(glBindRenderbuffer) X(glBlendEquation) \
    X(glCompressedTexImage2D) X(glCompressedTexImage3D) X(glCompressedTexSubImage2D) X(glCopyTexImage2D) \
    X(glCopyTexSubImage2D) X(glDeleteRenderbuffers) X(glDeleteTextures) \
    X(glFramebufferRenderbuffer) X(glGetRenderbufferParameteriv) X(glFramebufferTexture2D) X(glFramebufferTexture3D) \
    X(glGenerateMipmap) X(glGenRenderbuffers) X(glGenTextures) X(glGetActiveAttrib) \
    X(glGetActiveUniform) X(glGetAttribLocation) X(glGetFramebufferAttachmentParameteriv) X(glValidateProgram) \
    X(glGetShaderSource) X(glGetShaderPrecisionFormat) X(glGetTexParameteriv) X(glGetUniformiv) \
    X(glGetVertexAttribiv) X(glIsEnabled) X(glPolygonOffset) X(glReadPixels) X(glRenderbufferStorage) X(glScissor) \
    X(glTexImage2D) X(glTexImage2DMultisample) X(glTexParameterf) X(glTexParameteri) X(glTexParameteriv) \
    X(glTexSubImage2D) X(glUniform1fv) X(glUniform1iv) X(glUniform1uiv) X(glUniform2fv) X(glUniform2iv) \
    X(glUniform2uiv) X(glUniform3fv) X(glUniform3iv) X(glUniform3uiv) X(glUniform4iv) X(glUniform4uiv) \
    X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glVertexAttrib4f) X(glViewport) X(glGenQueries) \
    X(glDeleteQueries) X(glBeginQuery) X(glEndQuery) \
    X(glTransformFeedbackVaryings) X(glBindTransformFeedback) X(glDeleteTransformFeedbacks) \
    X(glGenTransformFeedbacks) X(glTexImage3D) X(glTexSubImage3D) X(glCompressedTexSubImage3D) X(glTexStorage2D) \
    X(glTexStorage3D) X(glBlitFramebuffer) X(glRenderbufferStorageMultisample) X(glGetIntegeri_v) \
    X(glInvalidateFramebuffer) \
    X(glReadBuffer) X(glFramebufferTextureLayer) X(glFramebufferTexture) \
    X(glGetActiveUniformsiv) X(glGetUniformBlockIndex) X(glGetUniformIndices) X(glGetActiveUniformBlockiv) \
    X(glGetActiveUniformBlockName) X(glUniformBlockBinding) X(glGetProgramBinary) X(glProgramBinary) \
    X(glProgramParameteri) X(glGenSamplers) X(glDeleteSamplers) X(glSamplerParameteri) X(glGetInternalformativ) \
    \
    X(glProgramUniform1fv) X(glProgramUniform2fv) X(glProgramUniform3fv) X(glProgramUniform4fv) \
    X(glProgramUniform1iv) X(glProgramUniform2iv) X(glProgramUniform3iv) X(glProgramUniform4iv) \
    X(glProgramUniform1uiv) X(glProgramUniform2uiv) X(glProgramUniform3uiv) X(glProgramUniform4uiv) \
    X(glProgramUniformMatrix2fv) X(glProgramUniformMatrix3fv) X(glProgramUniformMatrix4fv) \
    X(glProgramUniformMatrix2x3fv) X(glProgramUniformMatrix3x2fv) X(glProgramUniformMatrix2x4fv) \
    X(glProgramUniformMatrix4x2fv) X(glProgramUniformMatrix3x4fv) X(glProgramUniformMatrix4x3fv) \
    X(glBindImageTexture) X(glGetProgramInterfaceiv) \
    X(glGetProgramResourceName) X(glGetProgramResourceiv) \
    X(glMemoryBarrier) X(glCopyImageSubData) X(glTexStorage3DMultisample) X(glGetQueryObjectui64v) \
    X(glDrawBuffer) X(glClearDepth) X(glBlendFuncSeparatei) X(glBlendEquationi) X(glBlendEquationSeparatei) \
    X(glColorMaski) X(glGetTextureParameteriv) X(glGetTextureLevelParameteriv) \
    X(glFramebufferTexture2DMultisample) X(glResolveMultisampleFramebufferAPPLE) \
    X(glDebugMessageControl) X(glDebugMessageCallback) X(glObjectLabel) X(glGetObjectLabel) \
    X(glPushDebugGroup) X(glPopDebugGroup) X(glPushGroupMarkerEXT) X(glPopGroupMarkerEXT) \
    X(glTexBuffer) X(glTextureView) X(glMapBuffer) X(glTexPageCommitment) X(glBlendBarrier) \
    X(glFramebufferTextureMultiviewOVR) X(glFramebufferTextureMultisampleMultiviewOVR) X(glTexStorage2DMultisample)

// One pointer per GL entry point the device uses; null until loaded, and null for any the driver
// lacks, in which case the feature that needs it stays unsupported.
struct GLEntryPoints
{
// Turns X(glClear, void, (GLbitfield)) into void (*glClear)(GLbitfield) = nullptr. The parameter
// types sit in their own parentheses, so the commas between them do not split the macro argument.
#define VOREL_GL_TYPED_MEMBER(name, returnType, parameters) returnType (*name) parameters = nullptr;
// Turns X(glScissor) into GLProc glScissor = nullptr. The signature is lost here, so the compiler
// cannot tell when a later cast names the wrong one.
#define VOREL_GL_OTHER_MEMBER(name) GLProc name = nullptr;
    // Both lists expand into the same struct, so a name that stands in both is a duplicate member
    // and fails to compile. Moving a name from the untyped list to the typed one changes the type
    // of its field, and a call that hands the field to CallGL as a GLProc then no longer compiles
    // unless the signature is void().
    VOREL_GL_TYPED_ENTRY_POINTS(VOREL_GL_TYPED_MEMBER)
    VOREL_GL_OTHER_ENTRY_POINTS(VOREL_GL_OTHER_MEMBER)
#undef VOREL_GL_TYPED_MEMBER
#undef VOREL_GL_OTHER_MEMBER
};

// The address the running process (or, for names that only an extension or a later level gives,
// the EGL loader) has for a GL entry point; null when there is none.
GLProc LookUpGLEntryPoint(const char* name);
// The result is a generic GLProc, so it has to be cast to the field's own type before it can go
// into a typed field. An EGL loader may return an address even for a function the driver does not
// support, so a non-null result alone does not prove that the feature exists.
GLProc LookUpGLExtensionEntryPoint(const char* name);

// A forward declaration is enough because LoadGLEntryPoints takes the layer by reference. Code
// that uses the layer's members needs its full definition.
class GLApiLayer;
// Fills the entry points for a context level; missing ones stay null. The layer answers the
// extension tests that decide which vendor variants are looked up.
void LoadGLEntryPoints(GLEntryPoints& entryPoints, int32_t level, const GLApiLayer& layer);
