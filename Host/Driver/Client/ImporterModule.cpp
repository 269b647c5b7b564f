/*
 * Loads an importer library, finds its entry function and sends selectors through it. Startup must
 * succeed before the object exists, and the destructor sends Shutdown only after waiting for the
 * host's pending work. Selectors go through Call, which adds the host's parameters.
 */
#include "ImporterModule.h"

#include "Activity.h"
#include "HostSuites.h"
#include "ImportError.h"

#include <dlfcn.h>
#include <strings.h>

namespace Client {

namespace {

// A module is never unloaded: what it keeps for the life of the process would be lost, not freed.
ImportEntryFunction* LoadEntry(const std::filesystem::path& library)
{
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, kImportEntryName) : nullptr;
    // If dlopen failed, dlsym was skipped, so dlerror still reports the loading.
    if (!entry) throw std::runtime_error(std::string("can't load the importer: ") + dlerror());
    return reinterpret_cast<ImportEntryFunction*>(entry);
}

bool ListsExtension(const FormatRecord& format, const std::string& dotted)
{
    // The extensions are null-terminated strings in a row, ended by an empty one, so adding 1 to
    // the end steps over the terminator.
    for (std::string_view next = format.extensions.data(); !next.empty(); next = next.end() + 1)
        if (strcasecmp(("." + std::string(next)).c_str(), dotted.c_str()) == 0) return true;
    return false;
}

} // namespace

Module::Module(const std::filesystem::path& library) : mEntry(LoadEntry(library))
{
    const HostResult result = Call(Selector::Startup, &mInformation);
    // Startup answers StartedUp, not Ok. A throw here skips the destructor, so no Shutdown follows
    // a failed start.
    if (result != HostResult::StartedUp) throw ImportError("the importer didn't start", result);
}

Module::~Module()
{
    // Decodes and reads may outlast the clip that began them.
    Host::WaitUntilIdle();
    Call(Selector::Shutdown);
}

HostResult Module::Call(Selector selector, void* param1, void* param2) const
{
    return mEntry(static_cast<int32_t>(selector), Host::GetHostParams(), param1, param2);
}

HostResult Module::CallWithIndex(Selector selector, uint32_t index, void* record) const
{
    // The number travels in the pointer itself, not in memory that it points to.
    return Call(selector, reinterpret_cast<void*>(uintptr_t{index}), record);
}

FourCC Module::FileTypeOf(const std::filesystem::path& file) const
{
    FourCC type{};
    FormatRecord format;
    // The first format is the fallback, and a later one that lists the extension replaces it; if
    // several do, the last wins.
    for (uint32_t index = 0; CallWithIndex(Selector::EnumerateFormats, index, &format) == HostResult::Ok;
         ++index)
        if (index == 0 || ListsExtension(format, file.extension())) type = format.fileType;
    return type;
}

} // namespace Client
