#include "Runtime/Shaders/ShaderPropertySheet.h"

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : m_KindRangeStarts{}
    , m_Names(label)
    , m_Descriptors(label)
    , m_Values(label)
{
}
