// One call from the host, and the parts of dispatching it that are the same for every importer.
#pragma once

#include <HostSDK/Selectors.h>

#include <exception>
#include <type_traits>
#include <typeinfo>

namespace Importer {

// Ends a selector that the host called without something it needs. That is answered, but not reported.
struct MissingParameter {};

template <typename T>
T& Required(T* pointer)
{
    if (!pointer) throw MissingParameter{};
    return *pointer;
}

// A parameter as its handler takes it: a reference must not be null, and a number is the low 32 bits.
template <typename T>
T Argument(void* parameter)
{
    if constexpr (std::is_reference_v<T>)
        return Required(static_cast<std::remove_reference_t<T>*>(parameter));
    else if constexpr (std::is_pointer_v<T>)
        return static_cast<T>(parameter);
    else
        return static_cast<T>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter)));
}

struct SelectorCall {
    Selector selector;
    HostParams* host;
    void* param1;
    void* param2;
    void* object = nullptr; // the clip's, once it has been found; for reports

    template <typename T>
    T First() const
    {
        return Argument<T>(param1);
    }

    template <typename T>
    T Second() const
    {
        return Argument<T>(param2);
    }
};

// The exception barrier: reports what the action throws, and answers OutOfMemory or OtherError for it.
HostResult RunSelector(SelectorCall& call, HostResult (*action)(SelectorCall&),
                       const std::type_info& module) noexcept;

// The answer to a selector that has no handler.
HostResult DeclineSelector(const SelectorCall& call);

void ReportFailedCreation(const std::type_info& module, const std::exception& exception);

} // namespace Importer
