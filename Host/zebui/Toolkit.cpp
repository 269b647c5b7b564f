/*
 * Loads the window toolkit's library on first use and runs dialogs through it, one thread at a
 * time. The lock is recursive, so a thread that is showing a dialog can open another session. The
 * running dialog is noted in a global until it closes.
 */
#include "Toolkit.h"

#include <zebcore/Config.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <utility>

namespace Host {

namespace {

using zebcore::config::HostError;
using zebui::ui::UI_DialogView;

std::recursive_mutex gToolkitMutex;
const UI_DialogView* gOpenDialog = nullptr;

// It lies beside this library, and is never unloaded.
Toolkit& LoadToolkit()
{
    Dl_info host{};
    // The mutex is an object of this library, so its address tells dladdr which file to look
    // beside.
    dladdr(&gToolkitMutex, &host);
    const auto path = std::filesystem::path(host.dli_fname).replace_filename("libTarquilToolkit.so");
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    void* entry = library ? dlsym(library, "GetHostToolkit") : nullptr;
    if (!entry) throw HostError(std::string("can't load the window toolkit: ") + dlerror());
    return *reinterpret_cast<decltype(&GetHostToolkit)>(entry)();
}

Toolkit& OpenToolkit()
{
    // A load that throws leaves the static unset, and the next session tries again. The display is
    // asked for each time.
    static Toolkit& toolkit = LoadToolkit();
    if (!toolkit.OpenDisplay()) throw HostError("there is no display to open a window on");
    return toolkit;
}

// Puts the outer dialog back when a nested one ends, by a throw as well.
class OpenDialogScope {
public:
    explicit OpenDialogScope(const UI_DialogView& dialog) : mOuter(std::exchange(gOpenDialog, &dialog)) {}
    ~OpenDialogScope() { gOpenDialog = mOuter; }
    OpenDialogScope(const OpenDialogScope&) = delete;
    OpenDialogScope& operator=(const OpenDialogScope&) = delete;

private:
    const UI_DialogView* mOuter;
};

} // namespace

// The lock is declared before the toolkit, so it is held by the time the toolkit is opened.
ToolkitSession::ToolkitSession() : mLock(gToolkitMutex), mToolkit(OpenToolkit()) {}

void ToolkitSession::RunModal(UI_DialogView& dialog, const zebui::scrivel::SupplierInterface& supplier,
                              const zebui::ui::UI_Node* parent) const
{
    const zebui::RectF around = parent ? parent->UI_GetLocalRectF() : mToolkit.GetScreenArea();
    zebui::RectF rect = dialog.UI_GetLocalRectF();
    // A dialog 300 wide in a space of 1000 starts 350 in; one wider than the space starts at its
    // edge.
    rect.x = around.x + std::max(std::floor((around.width - rect.width) / 2), 0.0F);
    rect.y = around.y + std::max(std::floor((around.height - rect.height) / 2), 0.0F);
    dialog.UI_SetLocalRectF(rect);

    const OpenDialogScope scope(dialog);
    mToolkit.RunModal(dialog, supplier);
}

const UI_DialogView* GetOpenDialog()
{
    return gOpenDialog;
}

} // namespace Host
