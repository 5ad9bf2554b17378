#include "Modules/CloudWebServices/CloudServiceEvent.h"

#include "Modules/JSONSerialize/JsonAllocator.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"

#include <rapidjson/document.h>
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace CloudWebService
{
void CloudServiceEvent::WriteFields(JsonTransferWrite& writer)
{
    writer.TransferUInt64(m_Timestamp, "ts");
}

CloudServiceEventWithParam::CloudServiceEventWithParam(const char* name, uint32_t flags, const char* parameterName)
    : CloudServiceEvent(name, flags), m_ParameterName(parameterName), m_Parameters(NewObjectWithLabel<JsonTransferWrite>(kMemCloudService, 0))
{
}

CloudServiceEventWithParam::~CloudServiceEventWithParam()
{
    DeleteObjectWithLabel(m_Parameters, kMemCloudService);
}

void CloudServiceEventWithParam::WriteFields(JsonTransferWrite& writer)
{
    const JsonValue& parameters = m_Parameters->GetDocument();
    JsonValue* current = writer.GetCurrentNode();
    if (current != nullptr && parameters.IsObject() && parameters.MemberCount() > 0)
    {
        JsonValue copy(parameters, writer.GetDocument().GetAllocator());
        if (!m_ParameterName.empty())
            writer.AppendToNode(*current, m_ParameterName.c_str(), copy);
        else
            current->Swap(copy);
    }
    CloudServiceEvent::WriteFields(writer);
}

void DataErrorEvent::WriteFields(JsonTransferWrite& writer)
{
    CloudServiceEvent::WriteFields(writer);
    JsonWriteStringField(writer, "delete_failed", "name");
    JsonValue* parent = writer.BeginField("custom_params", 0);
    if (parent == nullptr)
        return;
    writer.SetObjectValue();
    writer.Transfer(path, "path");
    writer.Transfer(folder, "folder");
    writer.TransferArray(files, 2, "files");
    writer.EndField(parent);
}

void ToJson(CloudServiceEvent& event, core::string& out, uint32_t version, const char* prefix)
{
    JsonTransferWrite writer(0);
    if (version == 0)
    {
        JsonWriteStringField(writer, event.GetName().c_str(), "type");
        event.WriteFields(writer);
    }
    else
    {
        const core::string type = prefix != nullptr && prefix[0] != '\0'
            ? FormatString("%s.%s.v%u", prefix, event.GetName().c_str(), version)
            : FormatString("%s.v%u", event.GetName().c_str(), version);
        JsonWriteStringField(writer, type.c_str(), "type");
        JsonValue* parent = writer.BeginField("msg", 0);
        if (parent != nullptr)
        {
            writer.SetObjectValue();
            event.WriteFields(writer);
            writer.EndField(parent);
        }
    }
    writer.OutputToString(out, kJsonOutputCompact);
}

EventEntry* CreateEventEntry(const core::string& text, uint32_t flags, uint32_t kind)
{
    EventEntry* entry = NewObjectWithLabel<EventEntry>(kMemCloudService);
    if (entry == nullptr)
        return nullptr;
    entry->text = text;
    entry->flags = flags;
    entry->kind = kind;
    return entry;
}

void EntryRetain(EventEntry* entry)
{
    entry->referenceCount.fetch_add(1);
}

void EntryRelease(EventEntry* entry)
{
    if (entry->referenceCount.fetch_sub(1) == 1)
        DeleteObjectWithLabel(entry, kMemCloudService);
}
}
}
