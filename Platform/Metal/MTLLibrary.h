#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLVertexFormat.h"

// What the compiler says about a source: the description and the reason ("<file>:<line>: error:
// ..." lines). Handed back with no library on failure, or with one when the source only warned.
struct MTLCompileError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// Compile options; a plain record.
struct MTLCompileOptions
{
    bool fastMathEnabled = true;
};

enum MTLFunctionType : uint32_t
{
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
    MTLFunctionTypeKernel = 3,
};

enum MTLPatchType : uint32_t
{
    MTLPatchTypeNone = 0,
    MTLPatchTypeTriangle = 1,
    MTLPatchTypeQuad = 2,
};

// One vertex input of a function's stage-in struct (a member marked [[attribute(n)]]).
struct MTLAttribute
{
    std::string name;
    uint64_t attributeIndex = 0;
    uint32_t attributeType = MTLDataTypeNone;
    bool active = true;
    bool isPatchData = false;
    bool isPatchControlPointData = false;
};

enum MTLFunctionArgumentKind : uint32_t
{
    MTLFunctionArgumentBuffer = 0,
    MTLFunctionArgumentTexture = 1,
    MTLFunctionArgumentSampler = 2,
    MTLFunctionArgumentStageIn = 3,
    MTLFunctionArgumentOther = 4,
};

// One parameter of a function as the source declares it: its type text, its name and the
// binding its attribute gives ([[buffer(n)]], [[texture(n)]], [[sampler(n)]], [[stage_in]]).
struct MTLFunctionArgument
{
    std::string type;
    std::string name;
    uint32_t kind = MTLFunctionArgumentOther;
    uint64_t index = 0;
};

// A function of a library: a `vertex`, `fragment` or `kernel` function found in its source.
class MTLFunction : public MTLObject
{
public:
    struct Declaration
    {
        std::string name;
        uint32_t functionType = MTLFunctionTypeVertex;
        uint32_t patchType = MTLPatchTypeNone;
        int64_t patchControlPointCount = 0;
        std::vector<MTLAttribute> vertexAttributes;      // vertex functions without a patch type
        std::vector<MTLAttribute> stageInputAttributes;  // the stage-in struct's inputs
        std::vector<MTLFunctionArgument> arguments;
        // The names the library's `#define` lines give, in order (shared by its functions).
        std::shared_ptr<const std::vector<std::string>> defines;
    };

    MTLFunction(Declaration declaration, std::shared_ptr<const std::string> librarySource, bool fastMathEnabled,
        std::shared_ptr<std::atomic<int64_t>> census)
        : MTLObject(std::move(census)), m_Declaration(std::move(declaration)), m_LibrarySource(std::move(librarySource)), m_FastMath(fastMathEnabled) {}

    const std::string& Name() const { return m_Declaration.name; }
    uint32_t FunctionType() const { return m_Declaration.functionType; }
    uint32_t PatchType() const { return m_Declaration.patchType; }
    int64_t PatchControlPointCount() const { return m_Declaration.patchControlPointCount; }
    const std::vector<MTLAttribute>& VertexAttributes() const { return m_Declaration.vertexAttributes; }
    const std::vector<MTLAttribute>& StageInputAttributes() const { return m_Declaration.stageInputAttributes; }
    const std::vector<MTLFunctionArgument>& Arguments() const { return m_Declaration.arguments; }
    // Never null once made by a library.
    const std::shared_ptr<const std::vector<std::string>>& Defines() const { return m_Declaration.defines; }
    // The whole text the library was compiled from, with any prefix the caller added.
    const std::string& LibrarySource() const { return *m_LibrarySource; }
    bool FastMathEnabled() const { return m_FastMath; }

private:
    Declaration m_Declaration;
    std::shared_ptr<const std::string> m_LibrarySource;
    bool m_FastMath;
};

// A compiled library: the functions its source declares. Each `NewFunctionWithName` makes a
// new function object, as the platform does.
class MTLLibrary : public MTLObject
{
public:
    MTLLibrary(std::string source, const MTLCompileOptions& options, std::vector<MTLFunction::Declaration> functions,
        std::shared_ptr<std::atomic<int64_t>> census);

    // Null for a name the library does not declare.
    std::shared_ptr<MTLFunction> NewFunctionWithName(const std::string& name) const;
    std::vector<std::string> FunctionNames() const;
    const std::string& Source() const { return *m_Source; }
    const MTLCompileOptions& Options() const { return m_Options; }

private:
    std::shared_ptr<const std::string> m_Source;
    MTLCompileOptions m_Options;
    std::vector<MTLFunction::Declaration> m_Functions;
    std::shared_ptr<std::atomic<int64_t>> m_Census;
};

// What the stand-in compiler makes of a source (comments removed first):
// - functions: `vertex`, `fragment` and `kernel` followed by a return type, a name and a parameter
//   list; `[[patch(quad, n)]]` or `[[patch(triangle, n)]]` before `vertex` gives a patch type;
//   the parameter marked [[stage_in]] names the struct whose [[attribute(n)]] members are the
//   inputs (`patch_control_point<T>` members or parameters are control-point data);
// - markers: an `#error text` line fails the compile, a `#warning text` line warns;
// - `#define NAME ...` lines: their names go with every function, for the software stages that
//   compute what the function computes under them (`#if` is not evaluated);
// - errors too: an unterminated comment, an unclosed parameter list, a function name declared twice.
// On success `functions` holds the declarations; `error` is set when there was anything to say.
struct MTLSourceScan
{
    bool failed = false;
    bool hasMessages = false;
    MTLCompileError error;
    std::vector<MTLFunction::Declaration> functions;
};
MTLSourceScan MTLScanLibrarySource(const std::string& source);
