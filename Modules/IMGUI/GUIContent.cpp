/*
 * Turns a managed GUI content into a native one for the length of a call, without copying its
 * strings. Construction takes the next record of a small static ring, clears it and fills it from
 * the managed object; destruction clears it again.
 */
#include "Modules/IMGUI/GUIContent.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
enum { kTempContentCount = 4 };

GUIContent& NextTempContent()
{
    static GUIContent s_Ring[kTempContentCount];
    static int32_t s_Next = 0;
    // The index wraps from 3 to 0, so at most four conversions can be alive at once; a fifth would
    // take over the first one's record.
    GUIContent& content = s_Ring[s_Next];
    s_Next = (s_Next + 1) % kTempContentCount;
    return content;
}

void Forget(GUIContent& content)
{
    content.m_Text.AssignManaged(nullptr);
    content.m_Tooltip.AssignManaged(nullptr);
    content.m_Image = 0;
}

int32_t ImageInstanceID(ScriptingObjectPtr image)
{
    Object* texture = image != nullptr ? static_cast<Object*>(GetCachedPtrFromScriptingWrapper(image)) : nullptr;
    // A missing image and a wrapper whose native texture is gone both give 0, which stands for no
    // image.
    return texture != nullptr ? texture->GetInstanceID() : 0;
}
}

TempGUIContent::TempGUIContent(ScriptingObjectPtr content) : m_Content(NextTempContent())
{
    // Clearing comes before the null check, so the early return leaves an empty content.
    Forget(m_Content);
    if (content == nullptr)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "GUIContent is null. Use GUIContent.none.");
        return;
    }
    const MonoGUIContent& managed = *reinterpret_cast<const MonoGUIContent*>(content);
    m_Content.m_Text.AssignManaged(managed.m_Text);
    m_Content.m_Tooltip.AssignManaged(managed.m_Tooltip);
    m_Content.m_Image = ImageInstanceID(managed.m_Image);
}

TempGUIContent::~TempGUIContent()
{
    Forget(m_Content);
}
