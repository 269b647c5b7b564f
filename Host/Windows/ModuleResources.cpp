/*
 * Finds resources that are stored as ELF notes inside a loaded module. FindResource builds a key
 * from type and name, NoteSegmentsOf collects the module's note segments, and FindNote walks each
 * one for a matching note. The views returned point straight into the module's memory, so they are
 * valid only while it stays loaded.
 */
#include <Windows/ModuleResources.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace Windows {

namespace {

struct NoteSegment {
    std::string_view bytes;
    size_t alignment = 0;
};

std::vector<NoteSegment> NoteSegmentsOf(ModuleHandle module)
{
    struct Search {
        ModuleHandle module;
        std::vector<NoteSegment> found{};
    } search{module};

    // The lambda captures nothing, so it can serve as a C callback; its state travels through the
    // context pointer. Returning 0 moves on to the next module, and 1 ends the search.
    const auto visit = [](dl_phdr_info* object, size_t, void* context) {
        auto& [wanted, found] = *static_cast<Search*>(context);
        if (ModuleHandle{object->dlpi_addr} != wanted) return 0;
        for (const ElfW(Phdr) & segment : std::span(object->dlpi_phdr, object->dlpi_phnum)) {
            const auto* start = reinterpret_cast<const char*>(object->dlpi_addr + segment.p_vaddr);
            // An alignment of 0 is raised to 1, since FindNote divides by it.
            if (segment.p_type == PT_NOTE)
                found.push_back({{start, segment.p_memsz}, std::max<size_t>(segment.p_align, 1)});
        }
        return 1;
    };
    dl_iterate_phdr(visit, &search);
    return search.found;
}

// The rest of the first resource note whose content starts with the key.
std::optional<std::string_view> FindNote(NoteSegment segment, std::string_view key)
{
    // sizeof keeps the terminating null, which the name size in a note counts too.
    constexpr std::string_view kOwner(WINDOWS_RESOURCE_NOTE_OWNER, sizeof WINDOWS_RESOURCE_NOTE_OWNER);
    const auto padded = [&](size_t size) {
        // Rounds up to the alignment, so 17 becomes 20 with an alignment of 4. Capping at the
        // segment's size keeps a cut-off note from leading past the end.
        return std::min((size + segment.alignment - 1) / segment.alignment * segment.alignment,
                        segment.bytes.size());
    };
    for (ElfW(Nhdr) note; segment.bytes.size() >= sizeof note;) {
        std::memcpy(&note, segment.bytes.data(), sizeof note);
        const size_t contentStart = padded(sizeof note + note.n_namesz);
        const std::string_view content = segment.bytes.substr(contentStart, note.n_descsz);
        if (segment.bytes.substr(sizeof note, note.n_namesz) == kOwner && content.starts_with(key))
            return content.substr(key.size());
        // With a 12-byte header, a 5-byte name, 6 bytes of content and an alignment of 4, the
        // content starts at 20 and the next note at 28.
        segment.bytes.remove_prefix(padded(contentStart + note.n_descsz));
    }
    return std::nullopt;
}

} // namespace

// The handle is the address at which the module is loaded.
ModuleHandle GetModuleHandleFromAddress(const void* address)
{
    Dl_info module{};
    return dladdr(address, &module) ? ModuleHandle{reinterpret_cast<uintptr_t>(module.dli_fbase)}
                                    : ModuleHandle::None;
}

std::optional<std::string_view> FindResource(ModuleHandle module, std::string_view type,
                                             std::string_view name)
{
    // The nulls mark where type and name end, so "icon1" doesn't match "icon10", nor "A" with "BC"
    // match "AB" with "C".
    const std::string key = std::string(type) + '\0' + std::string(name) + '\0';
    for (const NoteSegment& segment : NoteSegmentsOf(module))
        if (const auto bytes = FindNote(segment, key)) return bytes;
    return std::nullopt;
}

} // namespace Windows
