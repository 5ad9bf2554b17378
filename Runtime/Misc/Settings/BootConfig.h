#pragma once

#include <cstddef>

// The start-up settings that exist before any manager loads: "boot.config" merged with the
// command line. Keys keep the order of their first appearance and are compared without regard
// to ASCII case; each holds an ordered list of text values. Filled once on the main thread at
// start-up and read-only afterwards. Entries live on the C heap.
class BootConfig
{
public:
    constexpr BootConfig() = default;
    ~BootConfig() { Clear(); }

    BootConfig(const BootConfig&) = delete;
    BootConfig& operator=(const BootConfig&) = delete;

    // False when the file cannot be opened; otherwise parses it whole with ParseText.
    bool ReadFile(const char* const* arguments, int argumentCount, const char* path);
    // Formats the path, then ReadFile on the global table.
    static bool ReadFormattedPath(const char* const* arguments, int argumentCount, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Clears the global table, then merges the command line.
    static void ParseCommandLineOnly(const char* const* arguments, int argumentCount);
    // Clears, parses "key = value" lines, then merges the command line. A switch of the command
    // line drops the values the text gave its key; the arguments after it become its values.
    void ParseText(const char* const* arguments, int argumentCount, const char* text);

    // Finds or appends the key; a value (null for none) goes to the end of its list.
    void Append(const char* key, const char* value);
    // Finds or appends the key and replaces all its values by value (null for none).
    void Set(const char* key, const char* value);
    bool HasKey(const char* key) const;
    // The index-th value of key, or null.
    const char* GetValue(const char* key, size_t index) const;
    void Clear();

private:
    struct ValueEntry;
    struct KeyEntry;

    KeyEntry* FindKey(const char* key, size_t length) const;
    KeyEntry* FindOrAppendKey(const char* key, size_t length);
    // Links the entry into the key index, growing the index when it gets full.
    void IndexKey(KeyEntry* entry);
    static void AppendValue(KeyEntry& entry, const char* value, size_t length);
    static void DeleteValues(KeyEntry& entry);
    void ParseLines(const char* text);
    void MergeCommandLine(const char* const* arguments, int argumentCount);

    // Keys in order of first appearance, and a hash index over them, so that a file of any size
    // parses in time linear in its length.
    KeyEntry* m_Head = nullptr;
    KeyEntry* m_Tail = nullptr;
    KeyEntry** m_Buckets = nullptr;
    size_t m_BucketCount = 0;  // 0 or a power of two
    size_t m_KeyCount = 0;
};

BootConfig& GetBootConfig();

// A boolean setting read from a boot configuration. No value, "", "true", "yes", "1" and "on"
// read true; "false", "no", "0" and "off" false; other texts and an absent key the default.
struct BootConfigBoolParameter
{
    BootConfigBoolParameter(const char* parameterKey, bool parameterDefault) : table(&GetBootConfig()), key(parameterKey), defaultValue(parameterDefault) {}
    BootConfigBoolParameter(BootConfig& parameterTable, const char* parameterKey, bool parameterDefault) : table(&parameterTable), key(parameterKey), defaultValue(parameterDefault) {}

    bool Get(size_t index = 0) const;
    // The index-th value when it reads as neither true nor false (Get then gives the default),
    // for a caller to name it; null otherwise.
    const char* UnacceptedValue(size_t index = 0) const;

    BootConfig* table;
    const char* key;
    bool defaultValue;
};

// Start-up: reads "<bundlePath>/Data/boot.config" merged with the command line; without the
// file, logs a warning and keeps the command line alone. True when the file was read.
bool LoadBootConfigAtStartup(const char* bundlePath, const char* const* arguments, int argumentCount);
// The same from the file at path, for a tool whose boot configuration lies elsewhere.
bool LoadBootConfigFileAtStartup(const char* path, const char* const* arguments, int argumentCount);
