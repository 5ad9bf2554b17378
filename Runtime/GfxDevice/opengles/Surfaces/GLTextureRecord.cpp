/*
 * Ties texture ids to heap-allocated records through the native object table, whose entry is the
 * one owner of its record. Lookups hand out that same pointer, so it dies with
 * FreeGLTextureRecord, while a copy stored under another id is a record of its own.
 */
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"

GLTextureRecord* GetGLTextureRecord(TextureID id)
{
    if (!id.IsValid())
        return nullptr;
    return static_cast<GLTextureRecord*>(GetNativeObjectTable().GetResource(id.m_ID));
}

GLTextureRecord* GetOrCreateGLTextureRecord(TextureID id)
{
    if (!id.IsValid() || id.m_ID > NativeObjectTable::kMaxID)
    {
        // The result is dropped: the lookup runs so that the table logs the out-of-range id.
        if (id.IsValid())
            GetNativeObjectTable().GetResource(id.m_ID);
        return nullptr;
    }
    if (GLTextureRecord* record = GetGLTextureRecord(id))
        return record;
    GLTextureRecord* record = NewObjectWithLabel<GLTextureRecord>(kMemGfxDevice);
    GetNativeObjectTable().UpdateResource(id.m_ID, record);
    return record;
}

bool StoreGLTextureRecordCopy(TextureID id, const GLTextureRecord& record)
{
    GLTextureRecord* stored = GetOrCreateGLTextureRecord(id);
    if (stored == nullptr)
        return false;
    *stored = record;
    return true;
}

void FreeGLTextureRecord(TextureID id)
{
    GLTextureRecord* record = GetGLTextureRecord(id);
    if (record == nullptr)
        return;
    // The entry is cleared first, so the table never points at freed memory.
    GetNativeObjectTable().UpdateResource(id.m_ID, nullptr);
    DeleteObjectWithLabel(record, kMemGfxDevice);
}

void DeleteGLTexture(GLApiLayer& layer, TextureID id)
{
    // Done before the record check, so a sparse entry goes even without a record.
    ForgetSparseTextureGLES(id);
    GLTextureRecord* record = GetGLTextureRecord(id);
    if (record == nullptr)
        return;
    layer.DeleteTexture(record->name);
    layer.DeleteTexture(record->viewName);
    FreeGLTextureRecord(id);
}
