/*
 * Creates, fills, copies and deletes textures, renderbuffers and samplers for the GL layer. The
 * format table row decides the path: a nonzero storage field leads to glTexStorage allocation and
 * later sub-image uploads, otherwise levels are defined one by one with glTexImage calls. GL edits
 * the texture bound to the active unit, so most texture methods bind through BindForEdit and end
 * with RestoreBinding, which keeps the cached unit bindings true. Sparse creation and sampler
 * settings instead work on the texture the caller has already bound.
 */
#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// A compressed row has an internal format but no external one, since its data is passed as blocks.
// A row with neither is not treated as compressed.
bool IsCompressed(const GLFormatDesc& row)
{
    return row.internalFormat != 0 && row.externalFormat == 0;
}

bool IsMultisampleTarget(GLenum target)
{
    return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

// Dimensions whose images need the 3D calls: 3 is a volume, and 5 and 6 are arrays. Dimension 4,
// the cube map, is left out because its faces are 2D images.
bool IsLayeredDimension(int32_t dimension)
{
    return dimension == 3 || dimension == 5 || dimension == 6;
}
}

// Binds the texture on the active unit and returns what that unit held before. Pass the result to
// RestoreBinding on every way out, or the next draw samples the edited texture.
GLApiLayer::SavedBinding GLApiLayer::BindForEdit(GLuint texture, GLenum target)
{
    SavedBinding saved = {0, GL_TEXTURE_2D};
    // A negative unit means none is known to be active. One must be chosen first, because the unit
    // number indexes the arrays below.
    if (m_ActiveUnit < 0)
        SetActiveTextureUnit(0);
    saved = {m_UnitTextures[m_ActiveUnit], m_UnitTargets[m_ActiveUnit]};
    BindTextureOnActiveUnit(texture, target);
    return saved;
}

void GLApiLayer::RestoreBinding(const SavedBinding& saved)
{
    // Compares names alone, so nothing is rebound when the edited texture was already the bound
    // one. It relies on the active unit not having changed since BindForEdit.
    if (m_UnitTextures[m_ActiveUnit] != saved.texture)
        BindTextureOnActiveUnit(saved.texture, saved.target);
}

GLuint GLApiLayer::GenTexture()
{
    GLuint texture = 0;
    CallGL<ObjectNamesProc>(gl.glGenTextures, 1, &texture);
    return texture;
}

GLuint GLApiLayer::CreateTexture(GLenum target, int32_t format, int32_t mipCount, int32_t samples, int32_t width, int32_t height, int32_t depth)
{
    const GLuint texture = GenTexture();
    AllocateTexture(texture, target, format, mipCount, samples, width, height, depth);
    return texture;
}

// Deleting 0 or kGLUnknown does nothing, and the name becomes kGLUnknown afterwards, so a repeated
// call through the same variable is harmless.
void GLApiLayer::DeleteTexture(GLuint& texture)
{
    if (texture == 0 || texture == kGLUnknown)
        return;
    // Has to run while the name is still valid. GL may reuse a deleted name, and a unit still
    // recorded as holding it would make a later bind look unnecessary.
    UnbindTextureEverywhere(texture);
    CallGL<DeleteNamesProc>(gl.glDeleteTextures, 1, &texture);
    texture = kGLUnknown;
}

// Gives the texture storage without contents and returns the number of mips that can be used,
// which for compressed formats may be less than mipCount. The caller's binding is restored on each
// return.
int32_t GLApiLayer::AllocateTexture(GLuint texture, GLenum target, int32_t format, int32_t mipCount, int32_t samples,
    int32_t width, int32_t height, int32_t depth)
{
    const int32_t dimension = GetGLTextureDimension(target);
    const GLFormatDesc& row = m_Translation->GetFormatDesc(format);
    const bool compressed = IsCompressed(row);

    int32_t effectiveMips = mipCount;
    // Drops the smallest mips, those below the size of one block. With 4x4 blocks FloorLog2(4) is
    // 2, so 9 mips become 7; the result stays at 1 or more.
    if (mipCount >= 2 && compressed)
        effectiveMips = std::max(1, mipCount - FloorLog2(uint32_t(GetCompressedBlockEdge(format))));
    // If the maximum level can be set, the full chain is allocated and sampling is limited below:
    // with the 9 and 7 above, 9 levels exist and GL_TEXTURE_MAX_LEVEL is 6. Without that parameter
    // the storage itself has to be the shorter chain.
    const int32_t storageMips = m_Features.hasTextureMaxLevel ? mipCount : effectiveMips;

    const SavedBinding saved = BindForEdit(texture, target);
    // Immutable storage cannot be specified a second time, so a texture that already has it is
    // left as it is. If the query gives no answer, immutable stays 0 and allocation goes on.
    if (m_Features.hasImmutableStorage && gl.glGetTexParameteriv)
    {
        GLint immutable = 0;
        CallGL<GetTexParameterivProc>(gl.glGetTexParameteriv, target, GLenum(GL_TEXTURE_IMMUTABLE_FORMAT), &immutable);
        if (immutable == 1)
        {
            RestoreBinding(saved);
            return effectiveMips;
        }
    }

    const bool multisample = IsMultisampleTarget(target);
    // Levels at which multisample textures may use the glTexStorage calls; at others they go on to
    // glTexImage2DMultisample below.
    const bool multisampleLevel = m_Level == 3 || m_Level == 4 || m_Level >= 10;
    // Multisample targets have no filter state, and setting it on them is a GL error.
    if (!multisample)
    {
        // GL's default minification filter expects mipmaps, which would leave a texture with a
        // single level incomplete.
        CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(mipCount < 2 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST));
        CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
        // Level 1 is ES 2.0, which has no base level parameter.
        if (m_Level > 1)
            CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_BASE_LEVEL), 0);
        if (m_Features.hasTextureMaxLevel)
            CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MAX_LEVEL), effectiveMips - 1);
    }

    // One call allocates the whole mip chain here, and for a cube map all six faces, so dimension
    // 4 needs no loop on this path.
    if (row.storage != 0 && (!multisample || multisampleLevel))
    {
        if (IsLayeredDimension(dimension))
        {
            if (multisample)
                CallGL<TexStorage3DMultisampleProc>(gl.glTexStorage3DMultisample, target, samples, row.internalFormat, width, height, depth, GLboolean(0));
            else
                CallGL<TexStorage3DProc>(gl.glTexStorage3D, target, storageMips, row.internalFormat, width, height, depth);
        }
        else if (multisample)
            CallGL<TexStorage2DMultisampleProc>(gl.glTexStorage2DMultisample, target, samples, row.internalFormat, width, height, GLboolean(1));
        else
            CallGL<TexStorage2DProc>(gl.glTexStorage2D, target, storageMips, row.internalFormat, width, height);
        RestoreBinding(saved);
        return effectiveMips;
    }

    if (compressed)
    {
        if (dimension == 4)
        {
            // Without immutable storage each cube face is a separate image, and the face targets
            // are consecutive values starting at positive X.
            for (GLenum face = 0; face < 6; ++face)
                CallGL<CompressedTexImage2DProc>(gl.glCompressedTexImage2D, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, row.internalFormat, width, height, 0, 0, nullptr);
        }
        else if (IsLayeredDimension(dimension))
            CallGL<CompressedTexImage3DProc>(gl.glCompressedTexImage3D, target, 0, row.internalFormat, width, height, depth, 0, 0, nullptr);
        else
            CallGL<CompressedTexImage2DProc>(gl.glCompressedTexImage2D, target, 0, row.internalFormat, width, height, 0, 0, nullptr);
    }
    else
    {
        // ES 2.0 requires the internal format to equal the external one, so level 1 passes the
        // external format for both.
        const GLint internal = GLint(m_Level == 1 ? row.externalFormat : row.internalFormat);
        if (dimension == 4)
        {
            for (GLenum face = 0; face < 6; ++face)
                CallGL<TexImage2DProc>(gl.glTexImage2D, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, internal, width, height, 0, row.externalFormat, row.type, nullptr);
        }
        else if (IsLayeredDimension(dimension))
            CallGL<TexImage3DProc>(gl.glTexImage3D, target, 0, internal, width, height, depth, 0, row.externalFormat, row.type, nullptr);
        else if (multisample)
            CallGL<TexImage2DMultisampleProc>(gl.glTexImage2DMultisample, target, samples, GLenum(internal), width, height, GLboolean(1));
        else
            CallGL<TexImage2DProc>(gl.glTexImage2D, target, 0, internal, width, height, 0, row.externalFormat, row.type, nullptr);
    }
    // Just level 0 was defined on this path; GL is asked to build the rest of the chain.
    if (mipCount >= 2)
        CallGL<GenerateMipmapProc>(gl.glGenerateMipmap, target);
    RestoreBinding(saved);
    return effectiveMips;
}

// Fills one mip of one face or slice. The choice of call has to match how AllocateTexture made the
// texture: immutable storage accepts sub-image calls but no glTexImage, while a mutable level may
// be defined here for the first time.
void GLApiLayer::UploadTextureImage(GLuint texture, GLenum target, int32_t faceOrSlice, int32_t format, int32_t level,
    int32_t width, int32_t height, int32_t depth, uint64_t dataSize, const void* data)
{
    const int32_t dimension = GetGLTextureDimension(target);
    const GLFormatDesc& row = m_Translation->GetFormatDesc(format);
    const bool compressed = IsCompressed(row);
    const bool array = dimension == 5 || dimension == 6;
    // Cube faces are addressed by target: faceOrSlice 2 gives positive X + 2, which is positive Y.
    // Arrays keep their own target and pass the slice as the z offset with a depth of 1.
    const GLenum imageTarget = dimension == 4 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + faceOrSlice) : target;
    const GLsizei size = GLsizei(dataSize);

    const SavedBinding saved = BindForEdit(texture, target);
    // The order of these branches matters. Arrays are tested before the storage field because they
    // use the sub-image call either way, and the compressed cases come before the rows that have
    // an external format.
    if (compressed && array)
        CallGL<CompressedTexSubImage3DProc>(gl.glCompressedTexSubImage3D, target, level, 0, 0, faceOrSlice, width, height, 1, row.internalFormat, size, data);
    else if (compressed && row.storage != 0)
        CallGL<CompressedTexSubImage2DProc>(gl.glCompressedTexSubImage2D, imageTarget, level, 0, 0, width, height, row.internalFormat, size, data);
    else if (compressed)
        CallGL<CompressedTexImage2DProc>(gl.glCompressedTexImage2D, imageTarget, level, row.internalFormat, width, height, 0, size, data);
    else if (array)
        CallGL<TexSubImage3DProc>(gl.glTexSubImage3D, target, level, 0, 0, faceOrSlice, width, height, 1, row.externalFormat, row.type, data);
    else if (dimension == 3 && row.storage != 0)
        CallGL<TexSubImage3DProc>(gl.glTexSubImage3D, target, level, 0, 0, 0, width, height, depth, row.externalFormat, row.type, data);
    else if (row.storage != 0)
        CallGL<TexSubImage2DProc>(gl.glTexSubImage2D, imageTarget, level, 0, 0, width, height, row.externalFormat, row.type, data);
    else
    {
        // The same ES 2.0 rule as in AllocateTexture; both must choose alike for the levels to fit
        // together.
        const GLint internal = GLint(m_Level == 1 ? row.externalFormat : row.internalFormat);
        if (dimension == 3)
            CallGL<TexImage3DProc>(gl.glTexImage3D, target, level, internal, width, height, depth, 0, row.externalFormat, row.type, data);
        else
            CallGL<TexImage2DProc>(gl.glTexImage2D, imageTarget, level, internal, width, height, 0, row.externalFormat, row.type, data);
    }
    RestoreBinding(saved);
}

// Replaces a rectangle of an existing level, so the level must have been allocated or uploaded
// before. For a compressed format GL expects the rectangle to line up with whole blocks.
void GLApiLayer::UploadTextureSubImage(GLuint texture, GLenum target, int32_t format, int32_t level, int32_t x, int32_t y, int32_t z,
    int32_t width, int32_t height, int32_t depth, uint64_t dataSize, const void* data)
{
    const GLFormatDesc& row = m_Translation->GetFormatDesc(format);
    const SavedBinding saved = BindForEdit(texture, target);
    if (IsCompressed(row))
        CallGL<CompressedTexSubImage2DProc>(gl.glCompressedTexSubImage2D, target, level, x, y, width, height, row.internalFormat, GLsizei(dataSize), data);
    else if (GetGLTextureDimension(target) == 3)
        CallGL<TexSubImage3DProc>(gl.glTexSubImage3D, target, level, x, y, z, width, height, depth, row.externalFormat, row.type, data);
    else
        CallGL<TexSubImage2DProc>(gl.glTexSubImage2D, target, level, x, y, width, height, row.externalFormat, row.type, data);
    RestoreBinding(saved);
}

// Copies directly between two textures, for each slice and mip. The GL call takes texture names,
// so no unit binding is touched. Without copy support nothing is copied and the caller is not
// told.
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
            // A volume is addressed by its z position, other textures by their array element; the
            // slice index is added to either.
            const int32_t sourceZ = (source3D ? source.z : source.element) + slice;
            const int32_t destinationZ = (destination3D ? destination.z : destination.element) + slice;
            // Depth halves per mip just for a volume; array layers do not shrink. A depth of 8 at
            // mip 2 copies 2 layers into a volume but 8 into an array.
            const int32_t copyDepth = destination3D ? std::max(1, depth >> mip) : depth;
            // Sizes are halved per mip and kept at 1 or more: a 16x4 region at mip 3 is 2 wide,
            // and its height of 4 >> 3 = 0 is raised to 1.
            CallGL<CopyImageSubDataProc>(gl.glCopyImageSubData, source.texture, source.target, source.level + mip, source.x, source.y, sourceZ,
                destination.texture, destination.target, destination.level + mip, destination.x, destination.y, destinationZ,
                std::max(1, width >> mip), std::max(1, height >> mip), copyDepth);
        }
    }
}

void GLApiLayer::GenerateMipmaps(GLuint texture, GLenum target)
{
    const SavedBinding saved = BindForEdit(texture, target);
    CallGL<GenerateMipmapProc>(gl.glGenerateMipmap, target);
    RestoreBinding(saved);
}

void GLApiLayer::SetTextureBuffer(GLuint texture, int32_t format, GLuint buffer)
{
    // Checked before binding, so a context without buffer textures sees no change at all.
    if (gl.glTexBuffer == nullptr)
        return;
    const SavedBinding saved = BindForEdit(texture, GL_TEXTURE_BUFFER);
    CallGL<TexBufferProc>(gl.glTexBuffer, GLenum(GL_TEXTURE_BUFFER), m_Translation->GetFormatDesc(format).internalFormat, buffer);
    RestoreBinding(saved);
}

GLuint GLApiLayer::CreateRenderbuffer(int32_t samples, int32_t format, int32_t width, int32_t height)
{
    GLuint renderbuffer = 0;
    CallGL<ObjectNamesProc>(gl.glGenRenderbuffers, 1, &renderbuffer);
    CallGL<BindRenderbufferProc>(gl.glBindRenderbuffer, GLenum(GL_RENDERBUFFER), renderbuffer);
    const GLenum internal = m_Translation->GetFormatDesc(format).internalFormat;
    // One sample, or no support for multisampled targets, gives plain storage; a request for 4
    // samples then silently becomes a single-sampled renderbuffer.
    if (samples > 1 && m_Features.hasMultisampledRenderTargets)
        CallGL<RenderbufferStorageMultisampleProc>(gl.glRenderbufferStorageMultisample, GLenum(GL_RENDERBUFFER), samples, internal, width, height);
    else
        CallGL<RenderbufferStorageProc>(gl.glRenderbufferStorage, GLenum(GL_RENDERBUFFER), internal, width, height);
    // Ends with no renderbuffer bound, whatever was bound before; unlike texture bindings, it is
    // not saved and restored.
    CallGL<BindRenderbufferProc>(gl.glBindRenderbuffer, GLenum(GL_RENDERBUFFER), GLuint(0));
    return renderbuffer;
}

void GLApiLayer::DeleteRenderbuffer(GLuint& renderbuffer)
{
    // Follows the rule of DeleteTexture: 0 and kGLUnknown are ignored, and the name is replaced
    // after deletion.
    if (renderbuffer == 0 || renderbuffer == kGLUnknown)
        return;
    CallGL<BindRenderbufferProc>(gl.glBindRenderbuffer, GLenum(GL_RENDERBUFFER), GLuint(0));
    CallGL<DeleteNamesProc>(gl.glDeleteRenderbuffers, 1, &renderbuffer);
    renderbuffer = kGLUnknown;
}

GLuint GLApiLayer::CreateSamplerObject(int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW, int32_t anisotropy)
{
    GLuint sampler = 0;
    CallGL<ObjectNamesProc>(gl.glGenSamplers, 1, &sampler);
    // A sampler object is edited by name, so no texture has to be bound and no unit state changes.
    auto set = [this, sampler](GLenum parameter, GLint value) { CallGL<SamplerParameteriProc>(gl.glSamplerParameteri, sampler, parameter, value); };
    set(GL_TEXTURE_WRAP_S, GLint(GetGLWrapMode(wrapU, m_Features.hasMirrorOnce)));
    set(GL_TEXTURE_WRAP_T, GLint(GetGLWrapMode(wrapV, m_Features.hasMirrorOnce)));
    // The third wrap direction is skipped where 3D textures are not supported.
    if (m_Features.has3DTextures)
        set(GL_TEXTURE_WRAP_R, GLint(GetGLWrapMode(wrapW, m_Features.hasMirrorOnce)));
    set(GL_TEXTURE_MAG_FILTER, GLint(GetGLMagFilter(filter)));
    set(GL_TEXTURE_MIN_FILTER, GLint(GetGLMinFilter(filter, false)));
    // The request is limited to what the driver offers, so 16 with a maximum of 8 sets 8. Zero
    // leaves GL's default in place.
    if (anisotropy > 0 && m_Features.maxAnisotropy > 1)
        set(GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, m_Features.maxAnisotropy));
    return sampler;
}

// Writes the sampling state into the texture now bound to the target on the active unit; the
// caller has to bind it first.
void GLApiLayer::ApplySamplerSettings(GLenum target, const GfxTextureSamplingParams& params, int32_t sRGBDecode)
{
    // Multisample textures are read by exact texel and have no sampling state, so GL would reject
    // these parameters.
    if (target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return;
    auto set = [this, target](GLenum parameter, GLint value) { CallGL<TexParameteriProc>(gl.glTexParameteri, target, parameter, value); };
    set(GL_TEXTURE_WRAP_S, GLint(GetGLWrapMode(params.wrapU, m_Features.hasMirrorOnce)));
    set(GL_TEXTURE_WRAP_T, GLint(GetGLWrapMode(params.wrapV, m_Features.hasMirrorOnce)));
    if (m_Features.has3DTextures)
        set(GL_TEXTURE_WRAP_R, GLint(GetGLWrapMode(params.wrapW, m_Features.hasMirrorOnce)));
    set(GL_TEXTURE_MAG_FILTER, GLint(GetGLMagFilter(params.filter)));
    set(GL_TEXTURE_MIN_FILTER, GLint(GetGLMinFilter(params.filter, params.hasMipMaps != 0)));
    if (params.anisotropy >= 1 && m_Features.maxAnisotropy > 1)
        set(GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(params.anisotropy, m_Features.maxAnisotropy));
    // The bias is a texture parameter in desktop GL but not in OpenGL ES.
    if (IsDesktopGLLevel(m_Level))
        CallGL<TexParameterfProc>(gl.glTexParameterf, target, GLenum(GL_TEXTURE_LOD_BIAS), params.mipBias);
    // Mode 1 switches depth comparison off and mode 0 switches it on; with another value the
    // texture keeps its current setting.
    if (m_Features.hasShadowSamplers && params.compareMode == 1)
        set(GL_TEXTURE_COMPARE_MODE, GL_NONE);
    else if (m_Features.hasShadowSamplers && params.compareMode == 0)
    {
        set(GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        set(GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    // A value of 0 makes the shader read the stored sRGB numbers unconverted; other values turn on
    // conversion to linear.
    if (m_Features.hasSRGBDecode)
        set(GL_TEXTURE_SRGB_DECODE_EXT, sRGBDecode == 0 ? GL_SKIP_DECODE_EXT : GL_DECODE_EXT);
}

// Resets the name as the other delete methods do, so deleting twice through the same variable does
// nothing the second time.
void GLApiLayer::DeleteSampler(GLuint& sampler)
{
    if (sampler == 0 || sampler == kGLUnknown)
        return;
    CallGL<DeleteNamesProc>(gl.glDeleteSamplers, 1, &sampler);
    sampler = kGLUnknown;
}

// Turns the texture bound to the target into a sparse one. The tile sizes are written even on
// failure, while firstTailLevel is set on success alone.
bool GLApiLayer::CreateSparseTexture(GLenum target, int32_t format, int32_t mipCount, int32_t width, int32_t height,
    int32_t& tileWidth, int32_t& tileHeight, int32_t& firstTailLevel)
{
    const GLenum internal = m_Translation->GetFormatDesc(format).internalFormat;
    // Starting from 0 turns an unanswered query into the failure below.
    GLint pageWidth = 0, pageHeight = 0;
    CallGL<GetInternalformativProc>(gl.glGetInternalformativ, target, internal, GLenum(GL_VIRTUAL_PAGE_SIZE_X_ARB), 1, &pageWidth);
    CallGL<GetInternalformativProc>(gl.glGetInternalformativ, target, internal, GLenum(GL_VIRTUAL_PAGE_SIZE_Y_ARB), 1, &pageHeight);
    tileWidth = pageWidth;
    tileHeight = pageHeight;
    // The test for 0 has to come first, since it guards the remainders against division by zero.
    // With 128 wide pages a width of 256 passes, while 300 leaves 44 and is refused.
    if (pageWidth <= 0 || pageHeight <= 0 || width % pageWidth != 0 || height % pageHeight != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
            "trying to create texture of size %ix%i", int(pageWidth), int(pageHeight), int(width), int(height));
        return false;
    }
    // The sparse flag must be set before the storage call, because it cannot be changed once the
    // storage is immutable.
    CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_SPARSE_ARB), 1);
    CallGL<TexStorage2DProc>(gl.glTexStorage2D, target, mipCount, internal, width, height);
    // Starts at mipCount, so if the query gives no answer the texture counts as having no tail.
    GLint tail = mipCount;
    CallGL<GetTexParameterivProc>(gl.glGetTexParameteriv, target, GLenum(GL_NUM_SPARSE_LEVELS_ARB), &tail);
    firstTailLevel = tail;
    // Levels from tail onward are too small for whole pages and get memory together, so one commit
    // at the first of them is enough. With a width of 1024 and tail 3 the committed region is 1024
    // >> 3 = 128 wide. Larger levels stay without memory until pages are committed for them.
    if (tail < mipCount)
        CallGL<TexPageCommitmentProc>(gl.glTexPageCommitment, target, tail, 0, 0, 0, std::max(1, width >> tail), std::max(1, height >> tail), 1, GLboolean(1));
    return true;
}
