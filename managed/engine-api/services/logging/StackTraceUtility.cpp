/*
 * Produces stack text for the log along two paths. StackTrace objects go through
 * ExtractFormattedStackTrace, which has AppendFrame write each frame; raw runtime text goes
 * through PostprocessStacktrace, which filters the lines and has CleanLine rewrite those it keeps.
 * ExtractStringFromExceptionInternal joins the stacks of an exception chain and ends with the
 * current call stack, made by the first path. Both paths shorten file names with the shared static
 * projectFolder, so it has to be set before the text is built. It is stored with forward slashes,
 * and paths are therefore converted before they are compared with it.
 */
#include "managed/engine-api/services/logging/StackTraceUtility.h"

#include "Platform/ManagedRuntime/ClassLibrary/Diagnostics/StackTrace.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/StringBuilder.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using System::String_Concat;
using System::String_Contains;
using System::String_EndsWith;
using System::String_IndexOf;
using System::String_IsNullOrEmpty;
using System::String_Replace;
using System::String_StartsWith;
using System::StringComparison;
using System::Text::StringBuilder;

// Ordinal comparison goes by character code, so the current culture cannot change which frames are
// recognised.
constexpr StringComparison kOrdinal = StringComparison::Ordinal;

// Pieces of a frame line.
const char* const kNamespaceSeparator = ".";
const char* const kColon = ":";
const char* const kOpen = "(";
const char* const kComma = ", ";
const char* const kClose = ")";
const char* const kAt = " (at ";
const char* const kNewline = "\n";
const char* const kBackslash = "\\";
const char* const kSlash = "/";
// Introduces the exception that wrapped the one whose stack precedes it.
const char* const kCausedBy = "Wrapped by ";
const char* const kTypeSeparator = ": ";

// Frames of the logging path itself.
const char* const kSystemFramePrefixes[] = { "VorelEngine.Debug:", "VorelEngine.ScriptLogger:", "VorelEngine.DebugLogHandler:",
    "VorelEngine.StackTraceUtility:", "VorelEngine.UnhandledExceptionHandler:" };

// Frames that get no file position: (method or null, type, namespace).
struct FileExclusion
{
    // Null matches every method of the type; a name limits the exclusion to that method.
    const char* method;
    const char* type;
    const char* nameSpace;
};
const FileExclusion kFileExclusions[] = {
    { nullptr, "Debug", "VorelEngine" },
    { nullptr, "ScriptLogger", "VorelEngine" },
    { nullptr, "DebugLogHandler", "VorelEngine" },
    { nullptr, "StackTraceUtility", "VorelEngine" },
    { "Invoke", "MethodInfo", "System.Reflection" },
};

// Texts of a raw runtime stack: "at Namespace.Type.Method (Types) [0x0001c] in: /path/File.cs:12".
const char* const kSkipPrefix = "(native frame)";
const char* const kStopPrefix = "VorelEngine.SetupCoroutine:";
const char* const kMethodEnd = " (";
const char* const kNoiseMarkers[] = { "(runtime invoke)", "(delegate invoke)", "(native transition)" };
const char* const kLinePrefix = "at ";
const char* const kOffsetStart = " [0x";
const char* const kBracketOpen = "[";
const char* const kBracketClose = "]";
// Begins with the same text as kFileMarker, so it has to be removed before that marker is looked
// up.
const char* const kUnknownFile = " in: <unknown file>:0";
const char* const kFileMarker = " in: ";

OrvaneString* Text(const char* utf8) { return OrvaneNewString(utf8); }

bool StartsWith(OrvaneString* text, const char* prefix) { return String_StartsWith(text, Text(prefix), kOrdinal); }

OrvaneString* WithSlashes(OrvaneString* path) { return String_Replace(path, Text(kBackslash), Text(kSlash)); }

// A null text equals no literal, which covers a type that reports no namespace.
bool Equals(OrvaneString* text, const char* literal) { return text != nullptr && OrvaneStringToUTF8(text) == literal; }

// Type name and namespace must both match; after that a null method entry is enough, otherwise the
// method name must match too. System.Reflection.MethodInfo thus loses its file position for Invoke
// and keeps it for other methods.
bool IsFileExcluded(System::Reflection::MethodBase* method, System::Type* type)
{
    for (const FileExclusion& exclusion : kFileExclusions)
    {
        if (!Equals(type->get_Name(), exclusion.type) || !Equals(type->get_Namespace(), exclusion.nameSpace))
            continue;
        if (exclusion.method == nullptr || Equals(method->get_Name(), exclusion.method))
            return true;
    }
    return false;
}

// Writes one frame as a single line, or nothing at all when the method or its declaring type is
// unknown. Parameter types appear without their namespace, as in
// "ScriptingTests.Derived:Shared(Int32) (at Scripts/Derived.cs:7)".
void AppendFrame(StringBuilder* text, System::Diagnostics::StackFrame* frame)
{
    System::Reflection::MethodBase* method = frame->GetMethod();
    if (method == nullptr)
        return;
    System::Type* type = method->get_DeclaringType();
    if (type == nullptr)
        return;
    OrvaneString* nameSpace = type->get_Namespace();
    if (!String_IsNullOrEmpty(nameSpace))
        text->Append(nameSpace)->Append(Text(kNamespaceSeparator));
    text->Append(type->get_Name())->Append(Text(kColon))->Append(method->get_Name())->Append(Text(kOpen));
    OrvaneArrayOf<System::Reflection::ParameterInfo*>* parameters = method->GetParameters();
    for (int64_t index = 0; index < parameters->Length(); ++index)
    {
        if (index > 0)
            text->Append(Text(kComma));
        text->Append(parameters->Elements()[index]->get_ParameterType()->get_Name());
    }
    text->Append(Text(kClose));

    OrvaneString* file = frame->GetFileName();
    if (file != nullptr && !IsFileExcluded(method, type))
    {
        text->Append(Text(kAt));
        OrvaneString* folder = VorelEngine::StackTraceUtility::projectFolder;
        // The comparison uses the slash form because projectFolder is stored that way. The
        // conversion swaps one character for one, so the folder's length also fits the unconverted
        // name: with "/game/" (6 characters), "/game/Scripts/Derived.cs" becomes
        // "Scripts/Derived.cs".
        if (!String_IsNullOrEmpty(folder) && String_StartsWith(WithSlashes(file), folder, kOrdinal))
            file = System::String_Substring(file, folder->length);
        text->Append(file)->Append(Text(kColon))->AppendInt32(frame->GetFileLineNumber())->Append(Text(kClose));
    }
    text->Append(Text(kNewline));
}

// Formats the call stack at this point, for ExtractStackTrace and for the end of an exception's
// stack text. The constructor is told to skip one frame and to collect file information, which
// AppendFrame needs for its positions.
OrvaneString* TrailingTrace()
{
    System::Diagnostics::StackTrace* trace = OrvaneNew<System::Diagnostics::StackTrace>();
    trace->ctorSkip(1, true);
    return VorelEngine::StackTraceUtility::ExtractFormattedStackTrace(trace);
}

// A marker rules a line out wherever it occurs and whatever strip says; a line wholly in brackets,
// such as "[native]", is dropped only when strip is set.
bool IsNoise(OrvaneString* line, bool strip)
{
    for (const char* marker : kNoiseMarkers)
    {
        if (String_Contains(line, Text(marker)))
            return true;
    }
    return strip && StartsWith(line, kBracketOpen) && String_EndsWith(line, Text(kBracketClose), kOrdinal);
}

// Steps 4 to 7 of a kept line: prefix, offset bracket, file names, file position.
OrvaneString* CleanLine(OrvaneString* line)
{
    if (StartsWith(line, kLinePrefix))
        line = System::String_Substring(line, 3);
    const int32_t offset = String_IndexOf(line, Text(kOffsetStart), 0, kOrdinal);
    if (offset >= 0)
    {
        // The search starts at the offset, so an earlier "]" from an array parameter is not taken
        // for its end. The + 1 includes the closing bracket: " [0x0001c]" goes completely, leading
        // space included.
        const int32_t close = String_IndexOf(line, Text(kBracketClose), offset, kOrdinal);
        if (close > offset)
            line = System::String_Remove(line, offset, close - offset + 1);
    }
    line = String_Replace(line, Text(kUnknownFile), Text(""));
    // Separators are unified before the folder is cut, since a stored "C:/Game/" would not be
    // found in a line that still has backslashes.
    line = WithSlashes(line);
    OrvaneString* folder = VorelEngine::StackTraceUtility::projectFolder;
    if (!String_IsNullOrEmpty(folder))
        line = String_Replace(line, folder, Text(""));
    line = System::String_ReplaceChar(line, u'\\', u'/');
    // The last marker is taken because the file position ends the line. Its 5 characters give way
    // to " (at ", and a bracket closes the line: "Open () in: Scripts/Door.cs:12" becomes "Open ()
    // (at Scripts/Door.cs:12)".
    const int32_t marker = System::String_LastIndexOf(line, Text(kFileMarker), kOrdinal);
    if (marker >= 0)
    {
        line = System::String_Remove(line, marker, 5);
        line = System::String_Insert(line, marker, Text(kAt));
        line = String_Concat(line, Text(kClose));
    }
    return line;
}
}

namespace VorelEngine
{
// Null until the static constructor stores "", so its readers test for null and empty alike.
OrvaneString* StackTraceUtility::projectFolder = nullptr;

// No trailing separator is added: "/game/" leaves "Scripts/Derived.cs" of a path, while "/game"
// would leave "/Scripts/Derived.cs". Null or empty is stored as given and turns the shortening
// off.
void StackTraceUtility::SetProjectFolder(OrvaneString* folder)
{
    projectFolder = folder;
    if (!String_IsNullOrEmpty(folder))
        projectFolder = WithSlashes(folder);
}

OrvaneString* StackTraceUtility::ExtractStackTrace() { return TrailingTrace(); }

// Frames are written in the trace's own index order; one that AppendFrame passes over leaves no
// empty line.
OrvaneString* StackTraceUtility::ExtractFormattedStackTrace(System::Diagnostics::StackTrace* trace)
{
    if (trace == nullptr)
        OrvaneRaiseNullReference();
    StringBuilder* text = StringBuilder::New(255);
    for (int32_t index = 0; index < trace->get_FrameCount(); ++index)
        AppendFrame(text, trace->GetFrame(index));
    return text->ToString();
}

// The colon at the end of a prefix marks the end of the type name, so "VorelEngine.Debug:Log"
// matches and "VorelEngine.Debugger:Log" does not.
bool StackTraceUtility::IsSystemStacktraceType(OrvaneObject* name)
{
    if (name == nullptr)
        OrvaneRaiseNullReference();
    OrvaneString* text = static_cast<OrvaneString*>(OrvaneCastClass(name, OrvaneClassOf<OrvaneString>()));
    for (const char* prefix : kSystemFramePrefixes)
    {
        if (StartsWith(text, prefix))
            return true;
    }
    return false;
}

// Walks from the outer exception inwards and puts each deeper stack in front of the text gathered
// so far. The message is overwritten on every pass, so the innermost one remains. Neither output
// is written when an argument check raises.
void StackTraceUtility::ExtractStringFromExceptionInternal(OrvaneObject* exceptionObject, OrvaneString** message, OrvaneString** stackTrace)
{
    if (exceptionObject == nullptr)
        System::RaiseArgumentWithParameter("ExtractStringFromExceptionInternal called with null exception", "exception");
    if (!OrvaneIsInstance(exceptionObject, OrvaneClassOf<System::Exception>()))
        System::RaiseArgumentWithParameter("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception", "exception");
    System::Exception* current = static_cast<System::Exception*>(exceptionObject);
    OrvaneString* ownStack = current->get_StackTrace();
    StringBuilder* builder = StringBuilder::New(ownStack == nullptr ? 512 : ownStack->length * 2);
    *message = Text("");
    OrvaneString* trace = Text("");
    while (current != nullptr)
    {
        OrvaneString* stack = current->get_StackTrace();
        // Only the first pass finds trace empty, since later ones start with a "Wrapped by" line
        // in front. That line is also added before the length is read again, so a null stack taken
        // here is not dereferenced.
        trace = trace->length == 0 ? stack : String_Concat(String_Concat(stack, Text(kNewline)), trace);
        OrvaneString* text = OrvaneNewString(current->klass->name);
        OrvaneString* currentMessage = current->get_Message();
        // A blank message such as "   " leaves the type name alone, without a trailing ": ".
        if (!String_IsNullOrEmpty(currentMessage) && System::String_Trim(currentMessage)->length != 0)
            text = String_Concat(String_Concat(text, Text(kTypeSeparator)), currentMessage);
        *message = text;
        if (current->get_InnerException() == nullptr)
            break;
        // Heads the stack of the current, wrapping exception; the next pass puts the inner stack
        // above this line.
        trace = String_Concat(String_Concat(String_Concat(Text(kCausedBy), text), Text(kNewline)), trace);
        current = current->get_InnerException();
    }
    builder->Append(String_Concat(trace, Text(kNewline)));
    builder->Append(TrailingTrace());
    *stackTrace = builder->ToString();
}

OrvaneString* StackTraceUtility::PostprocessStacktrace(OrvaneString* oldString, bool stripEngineInternalInformation)
{
    if (oldString == nullptr)
        return Text("");
    OrvaneArrayOf<char16_t>* newline = OrvaneNewArrayOf<char16_t>(1);
    newline->Elements()[0] = u'\n';
    OrvaneArrayOf<OrvaneString*>* lines = System::String_Split(oldString, newline, System::StringSplitOptions::None);
    // Trimming takes a pass of its own because the filter below compares prefixes and also looks
    // ahead to the next line.
    for (int64_t index = 0; index < lines->Length(); ++index)
        lines->Elements()[index] = System::String_Trim(lines->Elements()[index]);
    StringBuilder* text = StringBuilder::New(oldString->length);
    const int64_t count = lines->Length();
    for (int64_t index = 0; index < count; ++index)
    {
        OrvaneString* line = lines->Elements()[index];
        // The length test comes first so that no character is read from an empty line.
        if (line->length == 0 || line->Chars()[0] == u'\n' || StartsWith(line, kSkipPrefix))
            continue;
        if (stripEngineInternalInformation)
        {
            // Ends the whole result: this line and everything after it are dropped.
            if (StartsWith(line, kStopPrefix))
                break;
            // Of a run of logging frames only the last is kept, cut before its parameters:
            // "VorelEngine.Debug:Log (object)" followed by "Game.Door:Open ()" becomes
            // "VorelEngine.Debug:Log". A logging frame on the final line has no successor to look
            // at and skips this step.
            if (index < count - 1 && IsSystemStacktraceType(line))
            {
                if (IsSystemStacktraceType(lines->Elements()[index + 1]))
                    continue;
                const int32_t methodEnd = String_IndexOf(line, Text(kMethodEnd), 0, kOrdinal);
                if (methodEnd >= 0)
                    line = System::String_SubstringLength(line, 0, methodEnd);
            }
        }
        if (IsNoise(line, stripEngineInternalInformation))
            continue;
        text->Append(CleanLine(line))->Append(Text(kNewline));
    }
    return text->ToString();
}
}

ORVANE_CLASS(VorelEngine::StackTraceUtility, "VorelEngine", "StackTraceUtility", kCoreModule, System::Object)
{
    using VorelEngine::StackTraceUtility;
    ORVANE_STATIC_FIELD(projectFolder, kOrvaneFieldPrivate);
    // Replaces the null of the definition with "", which still means that no folder is cut.
    ORVANE_STATIC_CONSTRUCTOR(+[] { StackTraceUtility::projectFolder = OrvaneNewString(""); });
    ORVANE_METHOD("SetProjectFolder", &StackTraceUtility::SetProjectFolder, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ExtractFormattedStackTrace", &StackTraceUtility::ExtractFormattedStackTrace, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsSystemStacktraceType", &StackTraceUtility::IsSystemStacktraceType, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace, kOrvaneStatic, kOrvaneNotVirtual);
}
