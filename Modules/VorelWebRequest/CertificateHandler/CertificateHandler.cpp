/*
 * Drops one reference; fetch_sub returns the old count, so 1 means the last holder and the handler
 * is deleted.
 */
#include "Modules/VorelWebRequest/CertificateHandler/CertificateHandler.h"

#include "Runtime/Allocator/Memory.h"

void CertificateHandler::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        DeleteObjectWithLabel(this, kMemWebRequest);
}
