// Loaded modules, and the resources that were compiled into them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Windows {

enum class ModuleHandle : uintptr_t { None = 0 };

// GetModuleHandleExW from an address, leaving the module's reference count as it is.
ModuleHandle GetModuleHandleFromAddress(const void* address);

// A resource is an ELF note of this owner, whose content is its type, a NUL, its name, a NUL and its bytes.
#define WINDOWS_RESOURCE_NOTE_OWNER "Resource"

// The bytes last as long as the module is loaded.
std::optional<std::string_view> FindResource(ModuleHandle module, std::string_view type,
                                             std::string_view name);

} // namespace Windows
