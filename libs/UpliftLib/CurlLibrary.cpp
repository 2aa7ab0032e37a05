/*
 * Loads libcurl at run time and fills the CurlLibrary table of function pointers. Get runs Load
 * once through a function-local static, so every later call returns the same pointer, or nullptr
 * if opening, resolving a function or the global initialisation failed; a failure is never
 * retried.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include "TraceLog.h"

namespace {

// False when dlsym finds no such symbol, leaving the pointer null.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const CurlLibrary* Load()
{
    // The name of the library's binary interface, stable since 2006.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        OSR_ERROR("libcurl not loaded: %s", dlerror());
        return nullptr;
    }
    // Static so the returned pointer stays valid for the process; the library handle is never
    // closed, since the pointers lead into it.
    static CurlLibrary curl;
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing function, so dlerror describes that one.
    const bool resolved = Resolve(library, "curl_global_init", globalInit) &&
                          Resolve(library, "curl_easy_init", curl.easy_init) &&
                          Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                          Resolve(library, "curl_easy_reset", curl.easy_reset) &&
                          Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                          Resolve(library, "curl_easy_perform", curl.easy_perform) &&
                          Resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                          Resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                          Resolve(library, "curl_slist_append", curl.slist_append) &&
                          Resolve(library, "curl_slist_free_all", curl.slist_free_all);
    if (!resolved) {
        OSR_ERROR("libcurl lacks a function: %s", dlerror());
        return nullptr;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        OSR_ERROR("libcurl not initialised");
        return nullptr;
    }
    return &curl;
}

} // namespace

const CurlLibrary* CurlLibrary::Get()
{
    static const CurlLibrary* const library = Load();
    return library;
}
