// Collects the host's traces and assertions for as long as it lives.
#pragma once

#include "HostDiagnostics.h"

#include <mutex>
#include <string>
#include <vector>

namespace Testing {

// The sink points at this object, so it has to stay where it is; the mutex member already rules
// out copying and moving.
class CapturedDiagnostics {
public:
    CapturedDiagnostics()
    {
        Host::SetDiagnosticSink([this](std::string_view category, std::string_view text) {
            // A trace may arrive on another thread while a test reads the lines.
            const std::scoped_lock lock(mMutex);
            mLines.emplace_back(category, text);
        });
    }
    // Sets an empty sink, not the one from before, so captures don't nest.
    ~CapturedDiagnostics() { Host::SetDiagnosticSink({}); }

    std::vector<std::string> Lines(std::string_view category) const
    {
        const std::scoped_lock lock(mMutex);
        std::vector<std::string> lines;
        for (const auto& [name, text] : mLines) {
            if (name == category) lines.push_back(text);
        }
        return lines;
    }
    std::vector<std::string> Assertions() const { return Lines(Host::kAssertionCategory); }

private:
    mutable std::mutex mMutex;
    std::vector<std::pair<std::string, std::string>> mLines;
};

} // namespace Testing
