// What a dialog is opened over and drawn with.
#pragma once

#include <zebworkspace/Workspace.h>

namespace Tarquil {

inline const zebui::scrivel::SupplierInterface* GetDefaultDrawSupplier()
{
    return zebui::ui::UI_NodeManager::Get(false).GetDefaultDrawSupplier();
}

// Both are null in an application without a main window.
using zebworkspace::workspace::WorkspaceUtils::FindMainTopLevelWindow;

inline zebworkspace::workspace::Workspace* GetMainWorkspace()
{
    auto* window = FindMainTopLevelWindow();
    return window ? window->GetWorkspace() : nullptr;
}

} // namespace Tarquil
