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

// A node that would not load again as it is, with all below it, is left out, and the text is then not whole.
class TreeWriter {
public:
    explicit TreeWriter(WriteOptions options) : mOptions(options) {}

    void Write(const CValueTreeNode& node, uint32_t indent)
    {
        if (node.children.IsEmpty()) return WriteLeaf(node, indent);
        if (!IsElementName(node.name)) return LeaveOut();

        const CQelString margin(' ', indent);
        mWritten.text += margin + "<" + node.name + ">\n";
        for (const CValueTreeNode* child : ChildrenToWrite(node, mOptions.sorted))
            Write(*child, indent + kIndentPerLevel);
        mWritten.text += margin + "</" + node.name + ">\n";
    }

    void LeaveOut() { mWritten.whole = false; }
    Written Take() { return std::move(mWritten); }

private:
    void WriteLeaf(const CValueTreeNode& node, uint32_t indent)
    {
        const CQelString text = node.value ? node.value->GetText() : CQelString();
        if (node.value && (mOptions.emptyValues || !text.IsEmpty())) {
            if (!IsElementName(node.name) || text.Find('"') != CQelString::kNotFound) return LeaveOut();
            mWritten.text += CQelString::MakeXMLValueLine(node.name, indent, text);
        } else if (node.object) {
            node.object->WriteXML(mWritten.text, indent);
        }
    }

    WriteOptions mOptions;
    Written mWritten{.text = kHeader};
};

} // namespace

Written Write(const CQelString& rootName, const Values& values, const Objects& objects, WriteOptions options)
{
    TreeWriter writer(options);
    CValueTreeNode root{.name = rootName};
    for (const auto& entry : values) {
        if (CValueTreeNode* node = BuildTree(root, entry.key))
            node->value = entry.value.get();
        else
            writer.LeaveOut();
    }
    for (const auto& entry : objects) {
        if (CValueTreeNode* node = BuildTree(root, entry.key))
            node->object = entry.value;
        else
            writer.LeaveOut();
    }
    writer.Write(root, 0);
    return writer.Take();
}

} // namespace QelSettingsFormat
