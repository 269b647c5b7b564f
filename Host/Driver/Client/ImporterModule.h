// An importer module, loaded and started up for as long as this object lives.
#pragma once

#include <HostSDK/Records.h>

#include <filesystem>

namespace Client {

class Module {
public:
    // Throws when the module can't be loaded or doesn't start.
    explicit Module(const std::filesystem::path& library);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    HostResult Call(Selector selector, void* param1 = nullptr, void* param2 = nullptr) const;
    // For the selectors whose first parameter is a number.
    HostResult CallWithIndex(Selector selector, uint32_t index, void* record) const;

    const ImporterInformationRecord& Information() const { return mInformation; }
    // The type of the format that lists the file's extension, or else that of the module's first format.
    FourCC FileTypeOf(const std::filesystem::path& file) const;

private:
    ImportEntryFunction* mEntry;
    ImporterInformationRecord mInformation;
};

} // namespace Client
