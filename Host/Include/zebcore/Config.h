// The localiser, the host's exceptions, and notice of components that start late.
#pragma once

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

// Both throw a HostError.
[[noreturn]] void ThrowError(std::string_view localizationKey);
[[noreturn]] void DoThrowNullPtrException(std::string_view typeName);

// Runs the callback at once if the component has finished initialising. The stand-in host starts nothing
// late, so otherwise it never runs.
void ExecuteOnInitializationCompleted(std::string_view component, const std::function<void()>& callback);

} // namespace zebcore::config
