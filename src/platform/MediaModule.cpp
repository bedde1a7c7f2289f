/*
 * Finds the media module from the running program's own path, loads it and asks its entry point
 * for the function table. This happens once per process: the outcome, null included, is kept in a
 * static that later calls return, so a failed load is not tried again.
 */
#include "platform/MediaModule.h"

#include "platform/media/MediaModuleFunctions.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace {

const MediaModuleFunctions *unavailable(const char *reason)
{
    qWarning("The media module could not be loaded, so no media can be read: %s", reason);
    return nullptr;
}

const MediaModuleFunctions *loadMediaModule()
{
    // The running executable, never the current folder or a path from the environment: the module runs
    // with all of the application's rights.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute())
        return unavailable(("the running program's path is unknown: " + error.message()).c_str());
    // Two parents up from "/opt/app/bin/program" is "/opt/app", to which the module's relative
    // path is added.
    const std::filesystem::path module = executable.parent_path().parent_path() / QUORVANE_MEDIA_MODULE;
    void *library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return unavailable(::dlerror());
    using EntryPoint = const MediaModuleFunctions *(*)();
    const auto entry = reinterpret_cast<EntryPoint>(::dlsym(library, mediaModuleEntryPoint));
    if (entry == nullptr) {
        // Logged before the library is closed, since `dlclose` may replace the text that `dlerror`
        // returned.
        const MediaModuleFunctions *none = unavailable(::dlerror());
        ::dlclose(library);
        return none;
    }
    return entry();
}

} // namespace

const MediaModuleFunctions *mediaModule()
{
    static const MediaModuleFunctions *const functions = loadMediaModule();
    return functions;
}
