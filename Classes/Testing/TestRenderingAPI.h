#pragma once

#include <cstdint>

// Shell tests choose the rendering API at launch through the filter below: it allows only the
// API set last in `AllowedTestRenderingAPI()`.
inline int32_t& AllowedTestRenderingAPI()
{
    static int32_t api = 0;
    return api;
}

inline int32_t AllowOnlyTestRenderingAPI(int32_t count, int32_t* apis)
{
    if (count < 1 || apis == nullptr)
        return 0;
    apis[0] = AllowedTestRenderingAPI();
    return 1;
}
