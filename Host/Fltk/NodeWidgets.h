// One FLTK widget for each kind of node. A widget draws its node as it is, and tells it what the user does.
#pragma once

#include <zebui/Nodes.h>

#include <FL/Fl_Widget.H>

#include <functional>

namespace Host {

// What a widget needs of its window.
class WidgetContext {
public:
    // For everything that runs a dialog's own code: no exception may pass through FLTK.
    virtual void Perform(const std::function<void()>& action) = 0;
    virtual const zebui::scrivel::SupplierInterface& Supplier() const = 0;

protected:
    ~WidgetContext() = default;
};

class NodeWidget {
public:
    virtual ~NodeWidget() = default;

    virtual Fl_Widget& Widget() = 0;
    // Catches up with what has changed in the node.
    virtual void Refresh() = 0;
};

// The node must outlive its widget.
std::unique_ptr<NodeWidget> MakeNodeWidget(zebui::ui::UI_Node& node, WidgetContext& context);

bool IsEnterKey();

} // namespace Host
