/*
 * An error is a node that owns its children, and the work here is done by walking that tree.
 * Copying, the worst severity, the identifier path and both reports recurse into the children in
 * the order they were added. The two reports share the headline and the description of the
 * position, and differ in the markup they pass in. The outermost call introduces the details, and
 * nested calls are told to leave that line out.
 */
#include "CQelError.h"

#include "CQelDictionary.h"

#include <new>

namespace {

// Keys with their default texts, localised when a headline is built, so that a changed dictionary
// shows in the next report.
struct SeverityTexts {
    const char* word;
    const char* oneReported;
    const char* severalReported;
};

// By severity; the last row serves all that have none of their own.
constexpr SeverityTexts kSeverityTexts[] = {
    {"$$$/Errors/Result/Information=Information",
     "$$$/Errors/Result/InformationWasReported=Information was reported.",
     "$$$/Errors/Result/InformationsWereReported=Informations were reported."},
    {"$$$/Errors/Result/Warning=Warning", "$$$/Errors/Result/WarningWasReported=Warning was reported.",
     "$$$/Errors/Result/WarningsWereReported=Warnings were reported."},
    {"$$$/Errors/Result/Error=Error", "$$$/Errors/Result/ErrorWasReported=Error was reported.",
     "$$$/Errors/Result/ErrorsWereReported=Errors were reported."},
    {"$$$/Errors/Result/InternalUnexpectedError=Internal Unexpected Error",
     "$$$/Errors/Result/InternalUnexpectedErrorWasReported=Internal Unexpected Error was reported.",
     "$$$/Errors/Result/InternalUnexpectedErrorsWereReported=Internal Unexpected Errors were reported."},
};

constexpr const char* kSeeDetails = "$$$/Errors/Description/SeeDetailsBellow=See details below";
constexpr uint32_t kChildErrorIndent = 2;

} // namespace

// What DescribePosition puts between the file and the line, and around the numbers. Plain text
// uses a newline and nothing else, HTML a break and bold tags.
struct CQelError::PositionMarkup {
    const char* lineBreak;
    const char* beforeNumber;
    const char* afterNumber;
};

CQelError::CQelError(CQelString message, CQelString file, uint32_t line, uint32_t column,
                     QelSeverity severity, CQelString id)
    : mMessage(std::move(message)),
      mFile(std::move(file)),
      mLine(line),
      mColumn(column),
      mSeverity(severity),
      mId(std::move(id))
{}

CQelError::CQelError(CQelString message, QelSeverity severity, CQelString id)
    : CQelError(std::move(message), {}, 0, 0, severity, std::move(id))
{}

CQelError::CQelError(std::unique_ptr<CQelError> child, CQelString message, CQelString file, uint32_t line,
                     uint32_t column, QelSeverity severity, CQelString id)
    : CQelError(std::move(message), std::move(file), line, column, severity, std::move(id))
{
    AddChild(std::move(child));
}

CQelError::CQelError(std::unique_ptr<CQelError> child, CQelString message, QelSeverity severity,
                     CQelString id)
    : CQelError(std::move(child), std::move(message), {}, 0, 0, severity, std::move(id))
{}

// A deep copy: the new tree shares no node with the old one. Children are copied as plain
// CQelError, not through Clone, so a child of a derived class loses what that class adds.
CQelError::CQelError(const CQelError& other)
    : CQelError(other.mMessage, other.mFile, other.mLine, other.mColumn, other.mSeverity, other.mId)
{
    for (const auto& child : other.mChildren.GetPushed())
        AddChild(std::make_unique<CQelError>(*child));
}

void CQelError::AddChild(std::unique_ptr<CQelError> child)
{
    if (child) mChildren.Push(std::move(child));
}

std::unique_ptr<CQelError> CQelError::Clone() const
{
    // Copying allocates for the node, its strings and its whole subtree; a failure at any depth
    // ends here, and what was already copied is released on the way.
    try {
        return std::make_unique<CQelError>(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QelSeverity CQelError::GetMaxSeverity() const
{
    QelSeverity worst = mSeverity;
    for (const auto& child : mChildren.GetPushed())
        worst = std::max(worst, child->GetMaxSeverity());
    return worst;
}

CQelString CQelError::GetIdPath() const
{
    // A node without an identifier adds nothing, not even the underscore: "A" with an unnamed
    // child that holds "B" gives "_A_B".
    CQelString path = mId.IsEmpty() ? CQelString() : "_" + mId;
    for (const auto& child : mChildren.GetPushed())
        path += child->GetIdPath();
    return path;
}

// The worst severity in the tree: as a word, or as a sentence when no message follows.
CQelString CQelError::GetHeadline() const
{
    // The unsigned cast turns a negative severity into a huge number, so it ends in the last row
    // just as one that is too large does: both 7 and -1 become row 3.
    const size_t row =
        std::min<size_t>(static_cast<uint32_t>(GetMaxSeverity()), std::size(kSeverityTexts) - 1);
    const SeverityTexts& texts = kSeverityTexts[row];
    if (!mMessage.IsEmpty()) return QelLocalize(texts.word);
    // Reached without a message, so the headline has to be a full sentence. Having children
    // selects the plural, whatever their number.
    return QelLocalize(mChildren.GetCount() == 0 ? texts.oneReported : texts.severalReported);
}

// Inserts `file` as it is given, so the caller must have escaped it for HTML. A line of 0 leaves
// out the column as well.
CQelString CQelError::DescribePosition(const CQelString& file, const PositionMarkup& markup) const
{
    const auto labelled = [&](const char* key, uint32_t number) {
        return QelLocalize(key) + ": " + markup.beforeNumber + CQelString::ToString(number) +
               markup.afterNumber;
    };
    CQelString text = QelLocalize("$$$/Errors/Description/File=File") + ": " + file;
    if (mLine == 0) return text;
    text += markup.lineBreak + labelled("$$$/Errors/Description/Line=Line", mLine);
    if (mColumn != 0) text += " " + labelled("$$$/Errors/Description/Column=Column", mColumn);
    return text;
}

CQelString CQelError::GetTextReport(uint32_t indent, bool nested) const
{
    CQelString text = GetHeadline() + "\n" + mMessage;
    // With an empty message the text already ends in the headline's newline, and a second one
    // would leave a blank line.
    if (!text.EndsWith("\n")) text += "\n";
    if (!mFile.IsEmpty()) text += DescribePosition(mFile, {"\n", "", ""}) + "\n";
    if (mChildren.GetCount() != 0 && !nested) text += QelLocalize(kSeeDetails) + ":\n";
    for (const auto& child : mChildren.GetPushed())
        text += child->GetTextReport(indent + kChildErrorIndent, true);
    text += "\n\n";
    // Comes after the children are appended, so it shifts their lines again, on top of the indent
    // they applied themselves. In a report that starts at 0, a child ends up at 2 and a grandchild
    // at 4 + 2 = 6.
    text.IndentLines(indent);
    return text;
}

CQelString CQelError::GetHTMLReport(bool nested) const
{
    // A single line fits into the heading beside the severity; a longer message follows the
    // heading as paragraphs of its own.
    const bool hasSeveralLines = mMessage.Find('\n') != CQelString::kNotFound;
    CQelString html = "<h4>" + GetHeadline();
    if (!mMessage.IsEmpty() && !hasSeveralLines) html += " " + mMessage.HTMLEscape();
    html += "</h4>";
    if (hasSeveralLines) {
        CQelString paragraphs = mMessage;
        paragraphs.ToHTMLParagraphs();
        html += paragraphs;
    }
    if (!mFile.IsEmpty()) {
        // Escaped before the link is built, because the name goes both into the attribute and into
        // the visible text.
        const CQelString file = CQelString::XMLEscape(mFile);
        html += "<p>" +
                DescribePosition("<a href=\"" + file + "\">" + file + "</a>", {"<br>", "<b>", "</b>"}) +
                "</p>";
    }
    // Returning here keeps an error without children from ending in an empty quote block.
    if (mChildren.GetCount() == 0) return html;

    if (!nested) html += "<h4>" + QelLocalize(kSeeDetails) + ":</h4>";
    html += "<blockquote>";
    for (const auto& child : mChildren.GetPushed())
        html += child->GetHTMLReport(true);
    return html + "</blockquote>";
}
