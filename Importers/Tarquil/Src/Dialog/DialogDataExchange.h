// What a source-settings dialog is given and hands back. A dialog never decodes: all its frames come from the
// preview source.
#pragma once

#include "Frame.h"

#include <HostSDK/SourceSettings.h>

namespace Tarquil::Dialog {

struct PreviewSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct PreviewRequest {
    int64_t frame = 0;
    bool isFullSize = false; // for the transmit output, which may get a deeper format
    PreviewSize size;
    std::span<const uint8_t> settings;
};

struct PreviewSource {
    // Called from the dialog's thread and from its transmit thread, also at once.
    using RenderCallback = Importer::Frame(void* context, const PreviewRequest& request);

    int32_t frameCount = 0;
    RenderCallback* render = nullptr;
    void* context = nullptr;
    PreviewSize fullSize;
    PreviewSize quarterSize;
    int64_t ticksPerFrame = 0;

    // Empty when there is no callback, or it has no frame.
    Importer::Frame Render(const PreviewRequest& request) const
    {
        return render ? render(context, request) : Importer::Frame();
    }
};

struct DialogDataExchange {
    bool cancelled = true; // until the user accepts
    PreviewSource source;
};

// The settings change with every control, also when the dialog is cancelled in the end.
template <typename Settings>
struct SettingsExchange : DialogDataExchange {
    Settings settings;

    std::span<const uint8_t> SettingsBytes() const
    {
        return {reinterpret_cast<const uint8_t*>(&settings), sizeof settings};
    }
};

using CanonRawSetupDialogDataExchange = SettingsExchange<CanonRawSettings>;
using ProResRawSetupDialogDataExchange = SettingsExchange<ProResRawSettings>;

} // namespace Tarquil::Dialog
