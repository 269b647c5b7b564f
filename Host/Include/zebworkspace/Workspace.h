// The application's main window.
#pragma once

#include <zebui/Nodes.h>

namespace zebworkspace::workspace {

// The panels in a window.
class Workspace : public zebui::ui::UI_Node {};

class TopLevelWindow : public zebui::ui::UI_Node {
public:
    Workspace* GetWorkspace() { return &mWorkspace; }

private:
    Workspace mWorkspace;
};

namespace WorkspaceUtils {

// Null in an application without one.
TopLevelWindow* FindMainTopLevelWindow();

} // namespace WorkspaceUtils
} // namespace zebworkspace::workspace
