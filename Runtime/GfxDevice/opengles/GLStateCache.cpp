/*
 * Records the texture and packed sampler state last sent to each unit, so that SetTexture can skip
 * binds GL already has. Sampler objects are made on first use, one per packed state, and last
 * until DestroySamplers. Reset and ForgetTexture write kGLUnknown into the records, so the next
 * SetTexture there no longer matches and sends again.
 */
#include "Runtime/GfxDevice/opengles/GLStateCache.h"

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/Logging/LogSystem.h"

GLStateCache::GLStateCache(GLApiLayer& layer)
    : m_Layer(&layer)
{
    Reset();
}

GLStateCache::~GLStateCache()
{
    // The layer must still be usable here, since the sampler objects are deleted through it.
    DestroySamplers();
}

void GLStateCache::Reset()
{
    for (Unit& unit : m_Units)
        unit = {kGLUnknown, kGLUnknown, 0};
    m_UnitsInUse = 0;
}

void GLStateCache::ForgetTexture(GLuint texture)
{
    for (Unit& unit : m_Units)
    {
        if (unit.texture == texture)
            unit = {kGLUnknown, kGLUnknown, 0};
    }
}

void GLStateCache::DestroySamplers()
{
    for (GLuint& sampler : m_Samplers)
    {
        if (sampler != 0)
            m_Layer->DeleteSampler(sampler);
        // DeleteSampler leaves kGLUnknown behind; 0 is the mark that makes SetTexture create the
        // object again.
        sampler = 0;
    }
}

void GLStateCache::SetTexture(GLuint texture, GLenum target, int32_t unit, uint32_t samplerState)
{
    const GLLayerFeatures& features = m_Layer->GetFeatures();
    if (unit < 0 || unit >= features.textureUnitCount || unit >= kUnitCount)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "OpenGL Error: Invalid texture unit!");
        return;
    }
    // BindTextureOnActiveUnit works on whichever unit is active, so the switch has to come first.
    if (m_Layer->GetActiveTextureUnit() != unit)
        m_Layer->SetActiveTextureUnit(unit);

    Unit& record = m_Units[unit];
    // Sampler objects go with compute-capable contexts, whatever the sampler-object capability says.
    if (record.samplerState != samplerState && features.hasCompute)
    {
        GLuint sampler = 0;
        if (samplerState < kSamplerStateCount)
        {
            GLuint& cached = m_Samplers[samplerState];
            // State 30, for example, unpacks to filter 2, wrap U 3, wrap V 1 and wrap W 0.
            if (cached == 0)
                cached = m_Layer->CreateSamplerObject(samplerState & 3, (samplerState >> 2) & 3, (samplerState >> 4) & 3, (samplerState >> 6) & 3, 0);
            sampler = cached;
        }
        m_Layer->BindSampler(unit, sampler);
        record.samplerState = samplerState;
    }

    // The record is trusted only while the layer still holds the texture there: uploads and
    // render-surface work bind their own textures on a unit without going through this cache.
    if (unit >= m_UnitsInUse)
        m_UnitsInUse = unit + 1;
    else if (record.texture == texture && (unit >= kGLMaxTextureUnits || m_Layer->GetBoundTexture(unit) == texture))
        return;
    m_Layer->BindTextureOnActiveUnit(texture, target);
    record.texture = texture;
    record.target = target;
}
