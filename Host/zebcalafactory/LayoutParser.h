// The layout language. A layout is one element, and // starts a comment:
//
//     element   = kind [ "(" attribute { "," attribute } ")" ] ( ";" | "{" { element } "}" )
//     attribute = name ":" ( word | number | "text in quotes" )
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Host {

struct LayoutElement {
    std::string kind;
    int line = 0;
    std::map<std::string, std::string, std::less<>> attributes{};
    std::vector<LayoutElement> children{};

    // Empty when there is no such attribute.
    std::string Text(std::string_view name) const;
    double Number(std::string_view name, double fallback = 0) const;
    bool Flag(std::string_view name) const { return Text(name) == "true"; }
};

// Throws a HostError that names the line, as ParseLayout and Number do.
[[noreturn]] void ThrowLayoutError(int line, const std::string& fault);

LayoutElement ParseLayout(std::string_view script);

} // namespace Host
