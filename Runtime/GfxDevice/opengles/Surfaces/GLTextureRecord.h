#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class GLApiLayer;

// What the OpenGL ES back end knows of one texture id; kept in the native object table under
// the id. A new record describes an empty 1 x 1 2D texture in format 8 without a GL name.
struct GLTextureRecord
{
    GLuint name = 0;                // 0 until a GL texture is made
    uint64_t lastWriteStamp = 0;    // barrier counter of the last GPU write
    GLenum target = 0x0DE1;         // GL_TEXTURE_2D
    int32_t format = 8;             // graphics format
    int32_t width = 1;
    int32_t height = 1;
    int32_t layers = 1;             // depth, array size or 6 faces
    int32_t mipCount = 1;
    GLenum internalFormat = 0;
    GLuint viewName = 0;            // linear view of an sRGB texture, 0 for none
};

// The record stored for the id; null for none (an id out of range is logged by the table).
GLTextureRecord* GetGLTextureRecord(TextureID id);
// The stored record, or a new one stored under the id; null for id 0 or an id out of range.
GLTextureRecord* GetOrCreateGLTextureRecord(TextureID id);
// Stores a copy of the record under the id, replacing any record there; false when the id cannot
// hold one.
bool StoreGLTextureRecordCopy(TextureID id, const GLTextureRecord& record);
// Clears the id's entry and frees its record; the GL texture is left alone.
void FreeGLTextureRecord(TextureID id);
// Deletes the id's GL texture and view, frees its record and forgets any sparse storage of it.
void DeleteGLTexture(GLApiLayer& layer, TextureID id);
