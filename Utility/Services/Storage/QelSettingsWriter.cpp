#include "QelSettingsFormat.h"

#include <list>

namespace QelSettingsFormat {
namespace {

constexpr uint32_t kIndentPerLevel = 2;

// One level of the keys, spelled as in the first key that has it.
struct CValueTreeNode {
    CQelString name;
    const CQelValue* value = nullptr;
    const IQelXMLObject* object = nullptr;
    CQelDeletingIndex<CValueTreeNode> children;
};

// The node where the key ends; null when that lies too deep. Dots in a row count as one.
CValueTreeNode* BuildTree(CValueTreeNode& root, CQelString key)
{
    CValueTreeNode* node = &root;
    for (uint32_t elementsAbove = 1; elementsAbove < QelLimits::kSettingsNesting; ++elementsAbove) {
        CQelString level;
        key.ExtractToken(".", level);
        if (!node->children.FindKey(level))
            node->children.Insert(level, std::make_unique<CValueTreeNode>(CValueTreeNode{.name = level}));
        node = node->children.FindKey(level);
        if (key.IsEmpty()) return node;
    }
    return nullptr;
}

bool IsElementName(const CQelString& name)
{
    return StartsName(name[0]) && std::ranges::all_of(name.View(), ContinuesName);
}

std::list<const CValueTreeNode*> ChildrenToWrite(const CValueTreeNode& node, bool sorted)
{
    std::list<const CValueTreeNode*> children;
    for (const auto& entry : node.children)
        if (!QelCharacters::IsDigit(entry.key[0])) children.push_back(entry.value.get());
    if (!sorted) return children;

    // A list's merge sort: the numeric order is not transitive, and std::sort may run off the ends for that.
    children.sort([](const auto* a, const auto* b) {
        return a->name.Compare(b->name, CQelString::CompareMode::IgnoreCase, true) < 0;
    });
    return children;
}

bool WriteLeaf(const CValueTreeNode& node, uint32_t indent, WriteOptions options, CQelString& output)
{
    const CQelString text = node.value ? node.value->GetText() : CQelString();
    if (node.value && (options.emptyValues || !text.IsEmpty())) {
        output += CQelString::MakeXMLValueLine(node.name, indent, text);
        return IsElementName(node.name) && text.Find('"') == CQelString::kNotFound;
    }
    if (node.object) node.object->WriteXML(output, indent);
    return true;
}

bool WriteXML(const CValueTreeNode& node, uint32_t indent, WriteOptions options, CQelString& output)
{
    if (node.children.IsEmpty()) return WriteLeaf(node, indent, options, output);
    if (!IsElementName(node.name)) return false;

    const CQelString margin(' ', indent);
    output += margin + "<" + node.name + ">\n";
    for (const CValueTreeNode* child : ChildrenToWrite(node, options.sorted))
        if (!WriteXML(*child, indent + kIndentPerLevel, options, output)) return false;
    output += margin + "</" + node.name + ">\n";
    return true;
}

} // namespace

std::optional<CQelString> Write(const CQelString& rootName, const Values& values, const Objects& objects,
                                WriteOptions options)
{
    CValueTreeNode root{.name = rootName};
    for (const auto& entry : values) {
        CValueTreeNode* node = BuildTree(root, entry.key);
        if (!node) return std::nullopt;
        node->value = entry.value.get();
    }
    for (const auto& entry : objects) {
        CValueTreeNode* node = BuildTree(root, entry.key);
        if (!node) return std::nullopt;
        node->object = entry.value;
    }
    CQelString text = kHeader;
    if (!WriteXML(root, 0, options, text)) return std::nullopt;
    return text;
}

} // namespace QelSettingsFormat
