/*
 * Builds the settings a new text starts with, brings loaded sizes into range and registers the
 * record with the managed runtime. Clamping runs from OnAfterDeserialize, while the setters store
 * what they are given, so the ranges are certain only right after loading.
 */
#include "managed/ui-package/text/UiFontData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/text/Font.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace VorelEngine::UI
{
namespace
{
constexpr int32_t kLargestPointSize = 300;
}

// The constructor writes nothing, so the fields not set here keep the zeros of a new record.
UiFontData* UiFontData::DefaultFontSettings()
{
    UiFontData* settings = OrvaneNew<UiFontData>();
    settings->ctor();
    settings->m_PointSize = 14;
    settings->m_AutoSizeMin = 10;
    settings->m_AutoSizeMax = 40;
    settings->m_Markup = true;
    settings->m_LineGap = 1.0f;
    return settings;
}

// The size must come first because it bounds both limits. Size 20 with limits 30 and 10 becomes
// 20, 20 and 20: the minimum is cut down to the size and the maximum raised to it.
void UiFontData::ClampSizes()
{
    m_PointSize = Mathf::Clamp(m_PointSize, 0, kLargestPointSize);
    m_AutoSizeMin = Mathf::Clamp(m_AutoSizeMin, 0, m_PointSize);
    m_AutoSizeMax = Mathf::Clamp(m_AutoSizeMax, m_PointSize, kLargestPointSize);
}
}

using VorelEngine::UI::UiFontData;

ORVANE_CLASS(UiFontData, "VorelEngine.UI", "UiFontData", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_INTERFACE(VorelEngine::ISerializationCallbackReceiver);
    // Stored data is matched to fields by these names, so renaming one affects whether existing
    // data still loads.
    ORVANE_FIELD(m_Face, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PointSize, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FaceStyle, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AutoSize, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AutoSizeMin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AutoSizeMax, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TextAlign, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AlignToGlyphs, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Markup, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_WrapMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ClipMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LineGap, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiFontData>(), "UiFontData");
    ORVANE_METHOD(".ctor", &UiFontData::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DefaultFontSettings", &UiFontData::DefaultFontSettings, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("OnBeforeSerialize", &UiFontData::OnBeforeSerialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAfterDeserialize", &UiFontData::OnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
}
