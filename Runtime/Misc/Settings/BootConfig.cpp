#include "Runtime/Misc/Settings/BootConfig.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"

// The texts are stored in the same allocation, right after the entry.
struct BootConfig::ValueEntry
{
    ValueEntry* next;
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

struct BootConfig::KeyEntry
{
    KeyEntry* next;
    KeyEntry* nextInBucket;
    ValueEntry* values;
    ValueEntry* lastValue;
    uint32_t hash;
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};

namespace
{
// Files up to this size (terminator included) are read into a stack buffer.
const size_t kStackBufferSize = 1999;
const size_t kMaxPathLength = 4096;

constinit BootConfig s_BootConfig;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A dash followed by anything but a digit or the end; "-5" and "-" are values.
bool IsSwitch(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9');
}

template<class Entry>
Entry* NewEntryWithText(const char* text, size_t length)
{
    Entry* entry = static_cast<Entry*>(malloc(sizeof(Entry) + length + 1));
    if (entry == nullptr)
        return nullptr;
    char* storage = reinterpret_cast<char*>(entry + 1);
    memcpy(storage, text, length);
    storage[length] = '\0';
    return entry;
}

const size_t kFirstBucketCount = 64;

// FNV-1a over the ASCII-folded characters, so keys that differ only in case share a bucket.
uint32_t HashKey(const char* key, size_t length)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t index = 0; index < length; ++index)
    {
        uint8_t character = static_cast<uint8_t>(key[index]);
        if (character >= 'A' && character <= 'Z')
            character = static_cast<uint8_t>(character - 'A' + 'a');
        hash = (hash ^ character) * 16777619u;
    }
    return hash;
}

const char* TrimBlanksBefore(const char* start, const char* end)
{
    while (end > start && IsBlank(end[-1]))
        --end;
    return end;
}

// Reads the whole stream into buffer (size bytes plus a terminator).
void ReadWhole(FILE* file, char* buffer, size_t size)
{
    const size_t read = fread(buffer, 1, size, file);
    buffer[read] = '\0';
}
}

BootConfig& GetBootConfig()
{
    return s_BootConfig;
}

bool BootConfig::ReadFile(const char* const* arguments, int argumentCount, const char* path)
{
    if (path == nullptr)
        return false;
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
    {
        fclose(file);
        return false;
    }

    const size_t byteCount = static_cast<size_t>(status.st_size);
    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    if (byteCount + 1 > kStackBufferSize)
        buffer = static_cast<char*>(AllocateWithLabel(byteCount + 1, 1, kMemTempAlloc, 0, __FILE__, __LINE__));
    if (buffer == nullptr)
    {
        fclose(file);
        return false;
    }
    ReadWhole(file, buffer, byteCount);
    fclose(file);
    ParseText(arguments, argumentCount, buffer);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return true;
}

bool BootConfig::ReadFormattedPath(const char* const* arguments, int argumentCount, const char* format, ...)
{
    char path[kMaxPathLength];
    va_list list;
    va_start(list, format);
    const int length = vsnprintf(path, sizeof(path), format, list);
    va_end(list);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path))
        return false;
    return GetBootConfig().ReadFile(arguments, argumentCount, path);
}

void BootConfig::ParseCommandLineOnly(const char* const* arguments, int argumentCount)
{
    BootConfig& config = GetBootConfig();
    config.Clear();
    config.MergeCommandLine(arguments, argumentCount);
}

void BootConfig::ParseText(const char* const* arguments, int argumentCount, const char* text)
{
    Clear();
    if (text != nullptr)
        ParseLines(text);
    MergeCommandLine(arguments, argumentCount);
}

void BootConfig::ParseLines(const char* text)
{
    const char* cursor = text;
    for (;;)
    {
        while (IsBlank(*cursor) || IsLineBreak(*cursor))
            ++cursor;
        if (*cursor == '\0')
            return;

        const char* keyStart = cursor;
        while (*cursor != '\0' && *cursor != '=' && !IsLineBreak(*cursor))
            ++cursor;
        KeyEntry* entry = FindOrAppendKey(keyStart, TrimBlanksBefore(keyStart, cursor) - keyStart);
        if (*cursor != '=')
            continue;

        ++cursor;
        while (IsBlank(*cursor))
            ++cursor;
        const char* valueStart = cursor;
        while (*cursor != '\0' && !IsLineBreak(*cursor))
            ++cursor;
        if (entry != nullptr)
            AppendValue(*entry, valueStart, TrimBlanksBefore(valueStart, cursor) - valueStart);
    }
}

void BootConfig::MergeCommandLine(const char* const* arguments, int argumentCount)
{
    if (arguments == nullptr)
        return;
    const char* key = "";
    for (int index = 0; index < argumentCount; ++index)
    {
        const char* argument = arguments[index];
        if (argument == nullptr)
            continue;
        if (IsSwitch(argument))
        {
            key = argument + 1;
            Set(key, nullptr);
        }
        else
        {
            Append(key, argument);
        }
    }
}

void BootConfig::Append(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrAppendKey(key, strlen(key));
    if (entry != nullptr && value != nullptr)
        AppendValue(*entry, value, strlen(value));
}

void BootConfig::Set(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrAppendKey(key, strlen(key));
    if (entry == nullptr)
        return;
    DeleteValues(*entry);
    if (value != nullptr)
        AppendValue(*entry, value, strlen(value));
}

bool BootConfig::HasKey(const char* key) const
{
    return key != nullptr && FindKey(key, strlen(key)) != nullptr;
}

const char* BootConfig::GetValue(const char* key, size_t index) const
{
    if (key == nullptr)
        return nullptr;
    const KeyEntry* entry = FindKey(key, strlen(key));
    if (entry == nullptr)
        return nullptr;
    const ValueEntry* value = entry->values;
    for (; value != nullptr && index > 0; --index)
        value = value->next;
    return value != nullptr ? value->Text() : nullptr;
}

void BootConfig::Clear()
{
    while (m_Head != nullptr)
    {
        KeyEntry* entry = m_Head;
        m_Head = entry->next;
        DeleteValues(*entry);
        free(entry);
    }
    m_Tail = nullptr;
    free(m_Buckets);
    m_Buckets = nullptr;
    m_BucketCount = 0;
    m_KeyCount = 0;
}

BootConfig::KeyEntry* BootConfig::FindKey(const char* key, size_t length) const
{
    if (m_BucketCount == 0)
        return nullptr;
    const uint32_t hash = HashKey(key, length);
    for (KeyEntry* entry = m_Buckets[hash & (m_BucketCount - 1)]; entry != nullptr; entry = entry->nextInBucket)
    {
        const char* text = entry->Text();
        if (entry->hash == hash && StrNICmp(text, key, length) == 0 && text[length] == '\0')
            return entry;
    }
    return nullptr;
}

BootConfig::KeyEntry* BootConfig::FindOrAppendKey(const char* key, size_t length)
{
    if (KeyEntry* found = FindKey(key, length))
        return found;
    KeyEntry* entry = NewEntryWithText<KeyEntry>(key, length);
    if (entry == nullptr)
        return nullptr;
    entry->next = nullptr;
    entry->values = nullptr;
    entry->lastValue = nullptr;
    entry->hash = HashKey(key, length);
    if (m_Tail != nullptr)
        m_Tail->next = entry;
    else
        m_Head = entry;
    m_Tail = entry;
    IndexKey(entry);
    return entry;
}

void BootConfig::IndexKey(KeyEntry* entry)
{
    ++m_KeyCount;
    if (m_KeyCount > m_BucketCount)
    {
        const size_t count = m_BucketCount == 0 ? kFirstBucketCount : m_BucketCount * 2;
        KeyEntry** buckets = static_cast<KeyEntry**>(calloc(count, sizeof(KeyEntry*)));
        if (buckets != nullptr)
        {
            // Every key but the new one is re-linked; the new one is linked below.
            free(m_Buckets);
            m_Buckets = buckets;
            m_BucketCount = count;
            for (KeyEntry* key = m_Head; key != nullptr; key = key->next)
            {
                if (key == entry)
                    continue;
                KeyEntry*& bucket = m_Buckets[key->hash & (count - 1)];
                key->nextInBucket = bucket;
                bucket = key;
            }
        }
    }
    if (m_BucketCount == 0)
    {
        entry->nextInBucket = nullptr;
        return;
    }
    KeyEntry*& bucket = m_Buckets[entry->hash & (m_BucketCount - 1)];
    entry->nextInBucket = bucket;
    bucket = entry;
}

void BootConfig::AppendValue(KeyEntry& entry, const char* value, size_t length)
{
    ValueEntry* added = NewEntryWithText<ValueEntry>(value, length);
    if (added == nullptr)
        return;
    added->next = nullptr;
    if (entry.lastValue != nullptr)
        entry.lastValue->next = added;
    else
        entry.values = added;
    entry.lastValue = added;
}

void BootConfig::DeleteValues(KeyEntry& entry)
{
    while (entry.values != nullptr)
    {
        ValueEntry* value = entry.values;
        entry.values = value->next;
        free(value);
    }
    entry.lastValue = nullptr;
}

namespace
{
enum BoolReading
{
    kReadsFalse,
    kReadsTrue,
    kReadsNeither,
};

// No value reads true, as a bare switch.
BoolReading ReadBool(const char* value)
{
    if (value == nullptr)
        return kReadsTrue;
    static const char* const kTrueWords[] = { "", "true", "yes", "1", "on" };
    static const char* const kFalseWords[] = { "false", "no", "0", "off" };
    for (const char* word : kTrueWords)
    {
        if (StrICmp(value, word) == 0)
            return kReadsTrue;
    }
    for (const char* word : kFalseWords)
    {
        if (StrICmp(value, word) == 0)
            return kReadsFalse;
    }
    return kReadsNeither;
}
}

bool BootConfigBoolParameter::Get(size_t index) const
{
    if (table == nullptr || !table->HasKey(key))
        return defaultValue;
    const BoolReading reading = ReadBool(table->GetValue(key, index));
    return reading == kReadsNeither ? defaultValue : reading == kReadsTrue;
}

const char* BootConfigBoolParameter::UnacceptedValue(size_t index) const
{
    if (table == nullptr)
        return nullptr;
    const char* value = table->GetValue(key, index);
    return value != nullptr && ReadBool(value) == kReadsNeither ? value : nullptr;
}

namespace
{
// Without a boot configuration file the command line alone makes the table; false.
bool UseCommandLineAlone(const char* const* arguments, int argumentCount)
{
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "no boot config - using default values");
    BootConfig::ParseCommandLineOnly(arguments, argumentCount);
    return false;
}
}

bool LoadBootConfigAtStartup(const char* bundlePath, const char* const* arguments, int argumentCount)
{
    if (bundlePath != nullptr && BootConfig::ReadFormattedPath(arguments, argumentCount, "%s/%s/%s", bundlePath, "Data", "boot.config"))
        return true;
    return UseCommandLineAlone(arguments, argumentCount);
}

bool LoadBootConfigFileAtStartup(const char* path, const char* const* arguments, int argumentCount)
{
    if (GetBootConfig().ReadFile(arguments, argumentCount, path))
        return true;
    return UseCommandLineAlone(arguments, argumentCount);
}
