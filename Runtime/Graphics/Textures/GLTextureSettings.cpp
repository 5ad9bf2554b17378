/*
 * Clamps texture sampling settings to their valid ranges and serializes them. One templated
 * Transfer serves every stream type instantiated at the end, and only a converting read can take
 * the branch for older records. Transfer stores what it reads unchecked, so a loaded value is sure
 * to be in range only after CheckConsistency.
 */
#include "Runtime/Graphics/Textures/GLTextureSettings.h"

#include <algorithm>

#include "Runtime/SerializedData/SerializeImplementation.h"

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapU = std::clamp(m_WrapU, 0, 3);
    m_WrapV = std::clamp(m_WrapV, 0, 3);
    m_WrapW = std::clamp(m_WrapW, 0, 3);
}

template<class TransferFunction>
void GLTextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // The single stored wrap value goes to all three axes: a stored 1 gives U = V = W = 1.
        // Returning here skips the per-axis fields, which such a record lacks.
        if (transfer.IsStoredVersionAtMost(1))
        {
            int32_t wrapMode = m_WrapU;
            transfer.Transfer(wrapMode, "m_WrapMode");
            m_WrapU = wrapMode;
            m_WrapV = wrapMode;
            m_WrapW = wrapMode;
            return;
        }
    }
    transfer.Transfer(m_WrapU, "m_WrapU");
    transfer.Transfer(m_WrapV, "m_WrapV");
    transfer.Transfer(m_WrapW, "m_WrapW");
}

template void GLTextureSettings::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void GLTextureSettings::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void GLTextureSettings::Transfer<RemapPPtr>(RemapPPtr&);
template void GLTextureSettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void GLTextureSettings::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);
