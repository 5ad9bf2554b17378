/*
 * Checks redirect resolution through the engine's invoke function instead of a direct C++ call, so
 * the registration by name is exercised together with the URL logic.
 */
#include "managed/engine-api/networking/WebRequestUtils.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
TEST(WebRequestUtilsTest, RedirectToResolvesRelativeLocationsAgainstTheRequest)
{
    ScopedFixtureMonoManager manager;
    // Resolving drops the base's last segment and its query. For "../up?k=v" against "/x/y", "y"
    // goes first, ".." then removes "x", and "/up?k=v" remains with port 8080 kept.
    const struct
    {
        const char* base;
        const char* location;
        const char* expected;
    } cases[] = {
        { "http://a.test/x/y?q=1", "https://b.test/z", "https://b.test/z" },
        { "http://a.test/x/y?q=1", "/root", "http://a.test/root" },
        { "http://a.test/x/y?q=1", "sibling", "http://a.test/x/sibling" },
        { "http://a.test:8080/x/y", "../up?k=v", "http://a.test:8080/up?k=v" },
    };
    for (const auto& testCase : cases)
    {
        // Through the engine's table, as the request resolves its redirects.
        ScriptingExceptionPtr exception = nullptr;
        ScriptingStringPtr resolved = InvokeWebRequestUtilsRedirectTo(testCase.base, testCase.location, &exception);
        ASSERT_EQ(exception, nullptr) << testCase.location;
        EXPECT_STREQ(ScriptingStringToUTF8(resolved).c_str(), testCase.expected) << testCase.location;
    }

    ScriptingExceptionPtr exception = nullptr;
    // "relative" has no scheme, so the base must be parsed, and that raises. The failure arrives
    // through the out parameter with a null result, not as a C++ exception.
    EXPECT_EQ(InvokeWebRequestUtilsRedirectTo("not a url", "relative", &exception), nullptr);
    EXPECT_NE(exception, nullptr) << "a relative location needs an absolute base";
}
}
