/*
 * Creates, fills, copies and deletes GL textures, renderbuffers and sampler objects, choosing the
 * GL call that the context level, the feature flags and the format's row allow. Texture edits
 * happen on the active unit: BindForEdit puts the texture there and returns what was bound, and
 * RestoreBinding puts that back, so an early return from an edit has to restore too. Formats with
 * a storage entry get their levels allocated at once and are filled with sub-image calls later;
 * for the others, uploads can specify a level and fill it together.
 */
#include <algorithm>

#include "Runtime/GfxDevice/opengles/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GLTranslationTables.h"

namespace
{
// Entry points are stored untyped as GLProc, so these signatures must match GL's exactly; a wrong
// parameter list still compiles and goes wrong only at run time.
typedef void (*TexParameteriProc)(GLenum, GLenum, GLint);
typedef void (*GetTexParameterivProc)(GLenum, GLenum, GLint*);
typedef void (*TexStorage2DProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*TexStorage3DProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei);
typedef void (*TexStorage2DMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
typedef void (*TexStorage3DMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei, GLboolean);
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
typedef void (*ObjectNamesProc)(GLsizei, GLuint*);
typedef void (*DeleteNamesProc)(GLsizei, const GLuint*);
typedef void (*BindRenderbufferProc)(GLenum, GLuint);
typedef void (*RenderbufferStorageProc)(GLenum, GLenum, GLsizei, GLsizei);
typedef void (*RenderbufferStorageMultisampleProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*SamplerParameteriProc)(GLuint, GLenum, GLint);
typedef void (*GenerateMipmapProc)(GLenum);

// Calls an entry point that is loaded, with its signature; a missing one is skipped.
template<typename Proc, typename... Args>
void Call(GLProc proc, Args... args)
{
    // The cast comes before the call, so the arguments convert to the entry point's own parameter
    // types: a plain nullptr becomes the const void* that glTexImage2D expects.
    if (proc != nullptr)
        reinterpret_cast<Proc>(proc)(args...);
}

// A format counts as compressed when it has an internal format but no external one, since
// compressed uploads take no external format and type. An empty row, with both 0, is not
// compressed.
bool IsCompressed(const GLFormatDesc& row)
{
    return row.internalFormat != 0 && row.externalFormat == 0;
}

bool IsMultisampleTarget(GLenum target)
{
    return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// Dimensions whose storage calls take a depth: 3 is a 3D texture, 5 and 6 are the ones
// UploadTextureImage addresses by slice. Cube maps (4) are left out, as they are allocated through
// the 2D calls.
bool IsLayeredDimension(int32_t dimension)
{
    return dimension == 3 || dimension == 5 || dimension == 6;
}

// Halves the value until 1 is reached and counts the steps: 4 gives 2, 12 gives 3, and 1 or less
// gives 0.
int32_t FloorLog2(int32_t value)
{
    int32_t result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}
}

// Makes the texture current on the active unit and returns the texture and target recorded there
// before. The result must go to RestoreBinding before the active unit changes, since the restore
// works on whichever unit is active then.
GLApiLayer::SavedBinding GLApiLayer::BindForEdit(GLuint texture, GLenum target)
{
    SavedBinding saved = {0, GL_TEXTURE_2D};
    // A negative unit means none is known to be selected. The records below are indexed by unit,
    // so unit 0 is chosen first.
    if (m_ActiveUnit < 0)
        SetActiveTextureUnit(0);
    saved = {m_UnitTextures[m_ActiveUnit], m_UnitTargets[m_ActiveUnit]};
    BindTextureOnActiveUnit(texture, target);
    return saved;
}

void GLApiLayer::RestoreBinding(const SavedBinding& saved)
{
    // When the edited texture is the one that was bound before, there is nothing to put back and
    // no GL call is made.
    if (m_UnitTextures[m_ActiveUnit] != saved.texture)
        BindTextureOnActiveUnit(saved.texture, saved.target);
}

GLuint GLApiLayer::GenTexture()
{
    GLuint texture = 0;
    Call<ObjectNamesProc>(gl.glGenTextures, 1, &texture);
    return texture;
}

GLuint GLApiLayer::CreateTexture(GLenum target, int32_t format, int32_t mipCount, int32_t samples, int32_t width, int32_t height, int32_t depth)
{
    // The mip count that AllocateTexture settles on is dropped here; a caller that needs it has to
    // generate the name and allocate in two steps.
    const GLuint texture = GenTexture();
    AllocateTexture(texture, target, format, mipCount, samples, width, height, depth);
    return texture;
}

void GLApiLayer::DeleteTexture(GLuint& texture)
{
    if (texture == 0 || texture == kGLUnknown)
        return;
    // The unit records must let go of the name first: GL may hand the same number out again, and a
    // stale record would make the new texture look already bound.
    UnbindTextureEverywhere(texture);
    Call<DeleteNamesProc>(gl.glDeleteTextures, 1, &texture);
    texture = kGLUnknown;
}

// Gives the texture storage without contents and returns the number of usable mips, which for
// block-compressed formats can be lower than mipCount. It keeps storage that is already immutable,
// else allocates immutable storage if the format has an entry for it, else specifies level 0 and
// has GL build the rest.
int32_t GLApiLayer::AllocateTexture(GLuint texture, GLenum target, int32_t format, int32_t mipCount, int32_t samples,
    int32_t width, int32_t height, int32_t depth)
{
    const int32_t dimension = GetGLTextureDimension(target);
    const GLFormatDesc& row = m_Translation->GetFormatDesc(format);
    const bool compressed = IsCompressed(row);

    int32_t effectiveMips = mipCount;
    // Drops the levels smaller than one block. With 4x4 blocks, a 256x256 texture asked for 9 mips
    // keeps 9 - 2 = 7, ending at the 4x4 level; the result never goes below 1.
    if (mipCount >= 2 && compressed)
        effectiveMips = std::max(1, mipCount - FloorLog2(GetCompressedBlockEdge(format)));
    // Where GL_TEXTURE_MAX_LEVEL exists, the full chain is allocated and sampling is capped by
    // that parameter; without it, the storage itself has to stop at the last usable level.
    const int32_t storageMips = m_Features.hasTextureMaxLevel ? mipCount : effectiveMips;

    const SavedBinding saved = BindForEdit(texture, target);
    if (m_Features.hasImmutableStorage && gl.glGetTexParameteriv)
    {
        GLint immutable = 0;
        Call<GetTexParameterivProc>(gl.glGetTexParameteriv, target, GLenum(GL_TEXTURE_IMMUTABLE_FORMAT), &immutable);
        // GL refuses to specify immutable storage a second time, so a repeated allocation keeps
        // the storage and the parameters already set.
        if (immutable == 1)
        {
            RestoreBinding(saved);
            return effectiveMips;
        }
    }

    const bool multisample = IsMultisampleTarget(target);
    // Levels at which the multisample storage calls are used. On the desktop side they start at
    // 10, which is GL 4.3 in the level numbering (minor + 7).
    const bool multisampleLevel = m_Level == 3 || m_Level == 4 || m_Level >= 10;
    // GL rejects sampler parameters such as the filters on multisample targets, so these are
    // skipped there.
    if (!multisample)
    {
        // GL's default minification filter reads mipmaps, which can leave a texture with a single
        // level incomplete, so those get plain GL_NEAREST.
        Call<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(mipCount < 2 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST));
        Call<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
        if (m_Level > 1)
            Call<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_BASE_LEVEL), 0);
        if (m_Features.hasTextureMaxLevel)
            Call<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MAX_LEVEL), effectiveMips - 1);
    }

    // A 2D multisample target on the other levels falls through to glTexImage2DMultisample further
    // down, even when its format has a storage entry.
    if (row.storage != 0 && (!multisample || multisampleLevel))
    {
        if (IsLayeredDimension(dimension))
        {
            if (multisample)
                Call<TexStorage3DMultisampleProc>(gl.glTexStorage3DMultisample, target, samples, row.internalFormat, width, height, depth, GLboolean(0));
            else
                Call<TexStorage3DProc>(gl.glTexStorage3D, target, storageMips, row.internalFormat, width, height, depth);
        }
        else if (multisample)
            Call<TexStorage2DMultisampleProc>(gl.glTexStorage2DMultisample, target, samples, row.internalFormat, width, height, GLboolean(1));
        else
            Call<TexStorage2DProc>(gl.glTexStorage2D, target, storageMips, row.internalFormat, width, height);
        RestoreBinding(saved);
        return effectiveMips;
    }

    if (compressed)
    {
        if (dimension == 4)
        {
            for (GLenum face = 0; face < 6; ++face)
                Call<CompressedTexImage2DProc>(gl.glCompressedTexImage2D, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, row.internalFormat, width, height, 0, 0, nullptr);
        }
        else if (IsLayeredDimension(dimension))
            Call<CompressedTexImage3DProc>(gl.glCompressedTexImage3D, target, 0, row.internalFormat, width, height, depth, 0, 0, nullptr);
        else
            Call<CompressedTexImage2DProc>(gl.glCompressedTexImage2D, target, 0, row.internalFormat, width, height, 0, 0, nullptr);
    }
    else
    {
        // ES 2.0 wants the internal format to equal the external one, so level 1 passes the
        // external format for both.
        const GLint internal = GLint(m_Level == 1 ? row.externalFormat : row.internalFormat);
        // A cube map needs all six faces specified; the face targets are consecutive values
        // starting at GL_TEXTURE_CUBE_MAP_POSITIVE_X.
        if (dimension == 4)
        {
            for (GLenum face = 0; face < 6; ++face)
                Call<TexImage2DProc>(gl.glTexImage2D, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, internal, width, height, 0, row.externalFormat, row.type, nullptr);
        }
        else if (IsLayeredDimension(dimension))
            Call<TexImage3DProc>(gl.glTexImage3D, target, 0, internal, width, height, depth, 0, row.externalFormat, row.type, nullptr);
        else if (multisample)
            Call<TexImage2DMultisampleProc>(gl.glTexImage2DMultisample, target, samples, GLenum(internal), width, height, GLboolean(1));
        else
            Call<TexImage2DProc>(gl.glTexImage2D, target, 0, internal, width, height, 0, row.externalFormat, row.type, nullptr);
    }
    // Only level 0 has been specified on this path, so GL is asked to define the smaller levels
    // from it.
    if (mipCount >= 2)
        Call<GenerateMipmapProc>(gl.glGenerateMipmap, target);
    RestoreBinding(saved);
    return effectiveMips;
}

// Writes one whole level. faceOrSlice is a face index for cube maps and a slice for arrays, and
// has no effect on other targets. Immutable storage can be written only with sub-image calls,
// while a mutable level is specified and filled in one call; the format's storage entry tells the
// two apart.
void GLApiLayer::UploadTextureImage(GLuint texture, GLenum target, int32_t faceOrSlice, int32_t format, int32_t level,
    int32_t width, int32_t height, int32_t depth, uint64_t dataSize, const void* data)
{
    const int32_t dimension = GetGLTextureDimension(target);
    const GLFormatDesc& row = m_Translation->GetFormatDesc(format);
    const bool compressed = IsCompressed(row);
    const bool array = dimension == 5 || dimension == 6;
    // Face 3, for example, becomes GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, the fourth in GL's face order.
    // Binding still uses the cube-map target itself, because GL does not bind single faces.
    const GLenum imageTarget = dimension == 4 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceOrSlice) : target;
    // GL takes a signed 32-bit size, so dataSize must fit in one.
    const GLsizei size = GLsizei(dataSize);

    const SavedBinding saved = BindForEdit(texture, target);
    // Arrays are tested before the storage entry because a single slice can be addressed only
    // through the 3D sub-image calls, with the slice as z and a depth of 1.
    if (compressed && array)
        Call<CompressedTexSubImage3DProc>(gl.glCompressedTexSubImage3D, target, level, 0, 0, faceOrSlice, width, height, 1, row.internalFormat, size, data);
    else if (compressed && row.storage != 0)
        Call<CompressedTexSubImage2DProc>(gl.glCompressedTexSubImage2D, imageTarget, level, 0, 0, width, height, row.internalFormat, size, data);
    else if (compressed)
        Call<CompressedTexImage2DProc>(gl.glCompressedTexImage2D, imageTarget, level, row.internalFormat, width, height, 0, size, data);
    else if (array)
        Call<TexSubImage3DProc>(gl.glTexSubImage3D, target, level, 0, 0, faceOrSlice, width, height, 1, row.externalFormat, row.type, data);
    else if (dimension == 3 && row.storage != 0)
        Call<TexSubImage3DProc>(gl.glTexSubImage3D, target, level, 0, 0, 0, width, height, depth, row.externalFormat, row.type, data);
    else if (row.storage != 0)
        Call<TexSubImage2DProc>(gl.glTexSubImage2D, imageTarget, level, 0, 0, width, height, row.externalFormat, row.type, data);
    else
    {
        const GLint internal = GLint(m_Level == 1 ? row.externalFormat : row.internalFormat);
        if (dimension == 3)
            Call<TexImage3DProc>(gl.glTexImage3D, target, level, internal, width, height, depth, 0, row.externalFormat, row.type, data);
        else
            Call<TexImage2DProc>(gl.glTexImage2D, imageTarget, level, internal, width, height, 0, row.externalFormat, row.type, data);
    }
    RestoreBinding(saved);
}

// Replaces a rectangle, or a box in a 3D texture, inside a level that must already have storage. z
// and depth reach GL only for an uncompressed 3D target.
void GLApiLayer::UploadTextureSubImage(GLuint texture, GLenum target, int32_t format, int32_t level, int32_t x, int32_t y, int32_t z,
    int32_t width, int32_t height, int32_t depth, uint64_t dataSize, const void* data)
{
    const GLFormatDesc& row = m_Translation->GetFormatDesc(format);
    const SavedBinding saved = BindForEdit(texture, target);
    if (IsCompressed(row))
        Call<CompressedTexSubImage2DProc>(gl.glCompressedTexSubImage2D, target, level, x, y, width, height, row.internalFormat, GLsizei(dataSize), data);
    else if (GetGLTextureDimension(target) == 3)
        Call<TexSubImage3DProc>(gl.glTexSubImage3D, target, level, x, y, z, width, height, depth, row.externalFormat, row.type, data);
    else
        Call<TexSubImage2DProc>(gl.glTexSubImage2D, target, level, x, y, width, height, row.externalFormat, row.type, data);
    RestoreBinding(saved);
}

// Copies by texture name, so no unit binding is touched. Without the copy-image feature nothing is
// copied, so callers have to check for it beforehand.
void GLApiLayer::CopyTextureRegion(const TextureRegion& source, const TextureRegion& destination, int32_t width, int32_t height,
    int32_t depth, int32_t mipCount, int32_t sliceCount)
{
    if (!m_Features.hasCopyImage)
        return;
    const bool source3D = GetGLTextureDimension(source.target) == 3;
    const bool destination3D = GetGLTextureDimension(destination.target) == 3;
    for (int32_t slice = 0; slice < sliceCount; ++slice)
    {
        for (int32_t mip = 0; mip < mipCount; ++mip)
        {
            // glCopyImageSubData uses one z argument for both 3D depth and array layers: a 3D side
            // starts at its z, any other at its element.
            const int32_t sourceZ = (source3D ? source.z : source.element) + slice;
            const int32_t destinationZ = (destination3D ? destination.z : destination.element) + slice;
            // Depth shrinks with the mip only for a 3D destination, where 8 becomes 2 at mip 2.
            // For arrays it counts layers, and each mip has all of them. Width and height halve in
            // both cases, down to 1.
            const int32_t copyDepth = destination3D ? std::max(1, depth >> mip) : depth;
            Call<CopyImageSubDataProc>(gl.glCopyImageSubData, source.texture, source.target, source.level + mip, source.x, source.y, sourceZ,
                destination.texture, destination.target, destination.level + mip, destination.x, destination.y, destinationZ,
                std::max(1, width >> mip), std::max(1, height >> mip), copyDepth);
        }
    }
}

// Level 0 must already hold the image that the smaller levels are made from.
void GLApiLayer::GenerateMipmaps(GLuint texture, GLenum target)
{
    const SavedBinding saved = BindForEdit(texture, target);
    Call<GenerateMipmapProc>(gl.glGenerateMipmap, target);
    RestoreBinding(saved);
}

// Unlike a texture edit, this does not save the earlier renderbuffer binding; it is 0 afterwards.
GLuint GLApiLayer::CreateRenderbuffer(int32_t samples, int32_t format, int32_t width, int32_t height)
{
    GLuint renderbuffer = 0;
    Call<ObjectNamesProc>(gl.glGenRenderbuffers, 1, &renderbuffer);
    Call<BindRenderbufferProc>(gl.glBindRenderbuffer, GLenum(GL_RENDERBUFFER), renderbuffer);
    const GLenum internal = m_Translation->GetFormatDesc(format).internalFormat;
    // One sample, or a device without multisampled targets, gets plain storage, so a request for 4
    // samples can come back single-sampled.
    if (samples > 1 && m_Features.hasMultisampledRenderTargets)
        Call<RenderbufferStorageMultisampleProc>(gl.glRenderbufferStorageMultisample, GLenum(GL_RENDERBUFFER), samples, internal, width, height);
    else
        Call<RenderbufferStorageProc>(gl.glRenderbufferStorage, GLenum(GL_RENDERBUFFER), internal, width, height);
    Call<BindRenderbufferProc>(gl.glBindRenderbuffer, GLenum(GL_RENDERBUFFER), GLuint(0));
    return renderbuffer;
}

void GLApiLayer::DeleteRenderbuffer(GLuint& renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == kGLUnknown)
        return;
    Call<BindRenderbufferProc>(gl.glBindRenderbuffer, GLenum(GL_RENDERBUFFER), GLuint(0));
    Call<DeleteNamesProc>(gl.glDeleteRenderbuffers, 1, &renderbuffer);
    renderbuffer = kGLUnknown;
}

// The parameters are fixed here at creation, which lets GLStateCache keep one object per packed
// state and share it between units.
GLuint GLApiLayer::CreateSamplerObject(int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW, int32_t anisotropy)
{
    GLuint sampler = 0;
    Call<ObjectNamesProc>(gl.glGenSamplers, 1, &sampler);
    auto set = [this, sampler](GLenum parameter, GLint value) { Call<SamplerParameteriProc>(gl.glSamplerParameteri, sampler, parameter, value); };
    set(GL_TEXTURE_WRAP_S, GLint(GetGLWrapMode(wrapU, m_Features.hasMirrorOnce)));
    set(GL_TEXTURE_WRAP_T, GLint(GetGLWrapMode(wrapV, m_Features.hasMirrorOnce)));
    // GL_TEXTURE_WRAP_R is a valid parameter only where 3D textures exist.
    if (m_Features.has3DTextures)
        set(GL_TEXTURE_WRAP_R, GLint(GetGLWrapMode(wrapW, m_Features.hasMirrorOnce)));
    set(GL_TEXTURE_MAG_FILTER, GLint(GetGLMagFilter(filter)));
    set(GL_TEXTURE_MIN_FILTER, GLint(GetGLMinFilter(filter, false)));
    // A request of 0 leaves GL's default in place. Others are capped by the device: 16 with a
    // maximum of 8 sets 8.
    if (anisotropy > 0 && m_Features.maxAnisotropy > 1)
        set(GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, m_Features.maxAnisotropy));
    return sampler;
}

void GLApiLayer::DeleteSampler(GLuint& sampler)
{
    if (sampler == 0 || sampler == kGLUnknown)
        return;
    Call<DeleteNamesProc>(gl.glDeleteSamplers, 1, &sampler);
    // Marks the caller's variable as deleted, so a second call with it returns early.
    sampler = kGLUnknown;
}
