/*
 * Gives function pointer types for GL calls whose table fields carry no signature, and a helper
 * that casts and calls in one step. A caller picks the type that matches the entry point, passes
 * it to CallGL together with the field, and adds the GL arguments. Nothing ties a type to a field,
 * so a wrong pairing compiles and has undefined behaviour when it is called. Where several entry
 * points share a parameter list, one type serves them all.
 */
#pragma once

#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

// Signatures of the entry points that GLEntryPoints keeps untyped, for the back end's files that call them.
typedef void (*TexParameteriProc)(GLenum, GLenum, GLint);
typedef void (*TexParameterfProc)(GLenum, GLenum, GLfloat);
typedef void (*GetTexParameterivProc)(GLenum, GLenum, GLint*);
typedef void (*TexStorage2DProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*TexStorage3DProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei);
typedef void (*TexStorage2DMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
typedef void (*TexStorage3DMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei, GLboolean);
// The internal format is a GLint here, as GL declares it for glTexImage2D, while the storage and
// compressed variants take a GLenum.
typedef void (*TexImage2DProc)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
typedef void (*TexImage3DProc)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
typedef void (*TexImage2DMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
typedef void (*CompressedTexImage2DProc)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*);
typedef void (*CompressedTexImage3DProc)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLsizei, GLint, GLsizei, const void*);
typedef void (*TexSubImage2DProc)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
typedef void (*TexSubImage3DProc)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum, const void*);
typedef void (*CompressedTexSubImage2DProc)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*);
typedef void (*CompressedTexSubImage3DProc)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLsizei, const void*);
typedef void (*CopyImageSubDataProc)(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei);
// Fits the glGen functions for textures, renderbuffers, samplers and queries alike. The caller's
// array must have room for as many names as the count says.
typedef void (*ObjectNamesProc)(GLsizei, GLuint*);
typedef void (*DeleteNamesProc)(GLsizei, const GLuint*);
typedef void (*BindRenderbufferProc)(GLenum, GLuint);
typedef void (*RenderbufferStorageProc)(GLenum, GLenum, GLsizei, GLsizei);
typedef void (*RenderbufferStorageMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*SamplerParameteriProc)(GLuint, GLenum, GLint);
typedef void (*GenerateMipmapProc)(GLenum);

typedef void (*FramebufferTexture2DProc)(GLenum, GLenum, GLenum, GLuint, GLint);
typedef void (*FramebufferTexture2DMultisampleProc)(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei);
typedef void (*FramebufferTextureProc)(GLenum, GLenum, GLuint, GLint);
typedef void (*FramebufferTextureLayerProc)(GLenum, GLenum, GLuint, GLint, GLint);
typedef void (*FramebufferTextureMultiviewProc)(GLenum, GLenum, GLuint, GLint, GLint, GLsizei);
// The sample count stands between the mip level and the first view index, so the arguments after
// the level are not in the same positions as in the plain multiview type.
typedef void (*FramebufferTextureMultisampleMultiviewProc)(GLenum, GLenum, GLuint, GLint, GLsizei, GLint, GLsizei);
typedef void (*FramebufferRenderbufferProc)(GLenum, GLenum, GLenum, GLuint);
typedef void (*InvalidateFramebufferProc)(GLenum, GLsizei, const GLenum*);
// The eight integers are two corner pairs, source first and then destination, not an origin with a
// size. Swapping the corners of one rectangle mirrors the image.
typedef void (*BlitFramebufferProc)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
typedef void (*ReadBufferProc)(GLenum);
typedef void (*ReadPixelsProc)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
// Origin, width and height, the shape that glViewport and glScissor share.
typedef void (*RectProc)(GLint, GLint, GLsizei, GLsizei);
typedef void (*CopyTexSubImage2DProc)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei);
typedef void (*ResolveMultisampleFramebufferProc)();
typedef void (*GetInternalformativProc)(GLenum, GLenum, GLenum, GLsizei, GLint*);
typedef void (*TexPageCommitmentProc)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean);

typedef void (*GetActiveUniformProc)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);
typedef void (*GetActiveUniformsivProc)(GLuint, GLsizei, const GLuint*, GLenum, GLint*);
typedef void (*GetUniformIndicesProc)(GLuint, GLsizei, const GLchar* const*, GLuint*);
typedef void (*GetActiveUniformBlockivProc)(GLuint, GLuint, GLenum, GLint*);
typedef void (*GetActiveUniformBlockNameProc)(GLuint, GLuint, GLsizei, GLsizei*, GLchar*);
typedef void (*UniformBlockBindingProc)(GLuint, GLuint, GLuint);
typedef void (*GetUniformivProc)(GLuint, GLint, GLint*);
typedef void (*GetProgramInterfaceivProc)(GLuint, GLenum, GLenum, GLint*);
typedef void (*GetProgramResourceNameProc)(GLuint, GLenum, GLuint, GLsizei, GLsizei*, GLchar*);
typedef void (*GetProgramResourceivProc)(GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei, GLsizei*, GLint*);
// Serves the one to four component float variants. The count is in array elements, not floats: a
// count of 2 through glUniform4fv reads 8 floats.
typedef void (*UniformFloatsProc)(GLint, GLsizei, const GLfloat*);
typedef void (*UniformIntsProc)(GLint, GLsizei, const GLint*);
typedef void (*UniformUIntsProc)(GLint, GLsizei, const GLuint*);
typedef void (*UniformMatrixProc)(GLint, GLsizei, GLboolean, const GLfloat*);
typedef void (*TransformFeedbackVaryingsProc)(GLuint, GLsizei, const GLchar* const*, GLenum);
typedef void (*MemoryBarrierProc)(GLbitfield);
typedef void (*BindImageTextureProc)(GLuint, GLuint, GLint, GLboolean, GLint, GLenum, GLenum);
typedef void (*TextureViewProc)(GLuint, GLenum, GLuint, GLenum, GLuint, GLuint, GLuint, GLuint);
typedef void (*TexBufferProc)(GLenum, GLenum, GLuint);
typedef void (*DrawBufferProc)(GLenum);
// The program comes first as an argument, so unlike the glUniform types above these calls do not
// depend on which program is in use.
typedef void (*ProgramUniformFloatsProc)(GLuint, GLint, GLsizei, const GLfloat*);
typedef void (*ProgramUniformIntsProc)(GLuint, GLint, GLsizei, const GLint*);
typedef void (*ProgramUniformUIntsProc)(GLuint, GLint, GLsizei, const GLuint*);
typedef void (*ProgramUniformMatrixProc)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);

// Calls an entry point that is loaded, with its signature; a missing one is skipped.
template<typename Proc, typename... Args>
void CallGL(GLProc proc, Args... args)
{
    // A missing entry point is skipped without a sign to the caller, so output parameters keep
    // their old contents and should be initialised before the call. A return value is dropped,
    // which makes this unfit for functions whose result matters. Argument types are deduced before
    // the cast, so a null pointer has to be written as nullptr; a literal 0 arrives as an int and
    // does not convert to a pointer parameter.
    if (proc != nullptr)
        reinterpret_cast<Proc>(proc)(args...);
}
