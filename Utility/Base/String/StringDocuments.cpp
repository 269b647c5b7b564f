// CQelString: texts of several lines, and the fixed pieces of the HTML reports.
#include "CQelString.h"

namespace {

constexpr std::string_view kDefaultStyleSheet =
    "a:link       { color: #0033BB; text-decoration: none }\n"
    "a:visited    { color: #4477EE; text-decoration: none }\n"
    "a:active     { color: #745733; text-decoration: none }\n"
    "a:hover     { color: #000000; text-decoration:underline }\n"
    "\n"
    "p, ul, ol, div, td, th, address, blockquote, nobr, b, i, td, table, tr "
    "{ font-family: Arial, Helvetica, Geneva; font-size: 10pt }\n"
    "h1           { font-family: Arial, Helvetica, Geneva; font-size: 20pt }\n"
    "h2           { font-family: Arial, Helvetica, Geneva; font-size: 13pt }\n"
    "h3           { font-family: Arial, Helvetica, Geneva; font-size: 12pt }\n"
    "li    \t\t\t{ list-style-type:disc;font-size:10pt; }\n"
    "\n"
    "BODY {\n"
    "\t\tscrollbar-arrow-color : #000000;\n"
    "\t\tscrollbar-base-color : #FFFFFF;\n"
    "\t\tscrollbar-darkshadow-color : #FFFFFF;\n"
    "\t\tscrollbar-face-color : #FFFFFF;\n"
    "\t\tscrollbar-highlight-color : #999999;\n"
    "\t\tscrollbar-shadow-color : #999999;\n"
    "\t\tscrollbar-track-color : #FFFFFF;\n"
    "\t\tscrollbar-3dlight-color : #FFFFFF;\n"
    "\t}\n";

} // namespace

bool CQelString::ExpandTabs(uint32_t width)
{
    if (width == 0) return false;
    const bool hasTabs = Find('\t') != kNotFound;
    CQelString rest = *this;
    CQelString result;
    for (CQelString line; rest.ExtractToken("\n", line);) {
        for (uint32_t tab = 0; (tab = line.Find('\t', tab)) != kNotFound;)
            line.ReplaceRange(tab, 1, CQelString(' ', width - tab % width));
        result += line + "\n";
    }
    Swap(result);
    return hasTabs;
}

void CQelString::IndentLines(uint32_t count)
{
    const CQelString indent(' ', count);
    ReplaceAll("\n", "\n" + indent);
    *this = indent + *this;
}

void CQelString::MakeCSVLine()
{
    for (const char* gap : {"  ", " \t", "\t\t"})
        while (ReplaceAll(gap, "\t")) {
        }
    ReplaceChar(',', ' ');
    RemoveChars("\r\n");
    ReplaceChar('\t', ',');
    Append("\n");
}

void CQelString::ExtractXMLElement(std::string_view tag, CQelString* out)
{
    const CQelString startTag = CQelString("<") + tag + ">";
    const CQelString endTag = CQelString("</") + tag + ">";
    uint32_t first = Find(startTag, 0, QelCase::Ignore);
    if (first == kNotFound) return;
    uint32_t end = Find(endTag, first + startTag.mLength, QelCase::Ignore);
    if (end == kNotFound) return;

    // An element on a line of its own takes the line with it.
    const auto isBlank = [&](uint32_t i) { return QelCharacters::IsIn((*this)[i], QelCharacters::kBlanks); };
    while (first > 0 && isBlank(first - 1))
        --first;
    end += endTag.mLength;
    while (isBlank(end))
        ++end;
    if ((*this)[end] == '\r') ++end;
    if ((*this)[end] == '\n') ++end;

    CQelString element = Mid(first, end - first);
    ReplaceRange(first, end - first, "");
    if (out) *out = std::move(element);
}

CQelString CQelString::MakeHTMLHeader(std::string_view title, std::string_view styleSheet)
{
    CQelString header = CQelString("<HTML><HEAD><TITLE>") + title + "</TITLE>\n";
    if (!styleSheet.empty())
        header += CQelString("<link REL=\"stylesheet\" HREF=\"") + styleSheet + "\" TYPE=\"text/css\">\n";
    return header + "<body topmargin=\"20\" leftmargin=\"20\" bgcolor=\"#FFFFFF\">\n";
}

CQelString CQelString::GetDefaultCSS()
{
    return kDefaultStyleSheet;
}

CQelString CQelString::HTMLEscape() const
{
    CQelString escaped = *this;
    escaped.ReplaceAll("&", "&amp;");
    escaped.ReplaceAll("<", "&lt;");
    escaped.ReplaceAll(">", "&gt;");
    return escaped;
}

void CQelString::ToHTMLParagraphs()
{
    CQelString lines = HTMLEscape();
    lines.ReplaceAll("\n", "</p><p>");
    *this = "<p>" + lines + "</p>";
}
