// The localiser, the host's exceptions, and notice of components that start late.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zebcore::config {

class Localizer {
public:
    static const Localizer& Get();

    // For "$$$/Key=Default text": the translation, or else the default text, with "^n" as CR LF. A text that
    // isn't a key comes back unchanged.
    virtual std::u16string Lookup(std::string_view key) const = 0;

protected:
    ~Localizer() = default;
};

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// These throw a HostError with the localised text. A host files the error by its level, its two numbers and
// the flag, and puts the replacement texts into it; this one shows the text alone.
[[noreturn]] void ThrowError(std::string_view localizationKey);
[[noreturn]] void ThrowError(int32_t level, std::string_view localizationKey, int32_t group, int32_t code,
                             bool isInternal, std::u16string_view replacement1,
                             std::u16string_view replacement2, std::u16string_view replacement3,
                             std::u16string_view replacement4);
[[noreturn]] void DoThrowNullPtrException(std::string_view typeName);

// Runs the callback at once if the component has finished initialising. The stand-in host starts nothing
// late, so otherwise it never runs; nor does the error callback, which is for a component whose start fails.
void ExecuteOnInitializationCompleted(std::string_view component, const std::function<void()>& callback,
                                      const std::function<void()>& onError);

} // namespace zebcore::config
