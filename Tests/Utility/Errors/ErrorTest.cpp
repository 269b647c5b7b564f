/*
 * Checks the text and HTML reports of a single error and of a tree of errors. The tree is built
 * from the leaf up, cloned and then destroyed, so the reports come from the clone alone.
 */
#include "CQelError.h"

#include <gtest/gtest.h>

namespace {

TEST(Error, ReportsItsPosition)
{
    const CQelError error("a < b", "R&D \"<x>\".xml", 12, 3, QelSeverity::Error);
    // Plain text keeps the characters as they are, while the HTML report escapes them in the link
    // as well.
    EXPECT_EQ(error.GetTextReport().View(), "Error\na < b\nFile: R&D \"<x>\".xml\nLine: 12 Column: 3\n\n\n");
    EXPECT_EQ(error.GetHTMLReport().View(),
              "<h4>Error a &lt; b</h4><p>File: <a href=\"R&amp;D &quot;&lt;x&gt;&quot;.xml\">"
              "R&amp;D &quot;&lt;x&gt;&quot;.xml</a><br>Line: <b>12</b> Column: <b>3</b></p>");
    EXPECT_EQ(CQelError("", "f", 0, 3, QelSeverity(7)).GetTextReport().View(),
              "Internal Unexpected Error was reported.\nFile: f\n\n\n");
}

TEST(Error, ATreeLeadsWithItsWorstSeverityAndClonesWhole)
{
    auto leaf = std::make_unique<CQelError>("x & y\nz", QelSeverity::Warning, "Z");
    auto branch = std::make_unique<CQelError>(std::move(leaf), "mid", QelSeverity::Information);
    auto root = std::make_unique<CQelError>("", QelSeverity::Information, "X");
    root->AddChild(std::make_unique<CQelError>("one\n", QelSeverity::Information, "Y"));
    root->AddChild(std::move(branch));
    const auto clone = root->Clone();
    root.reset();

    // The branch has no id and adds nothing to the path.
    EXPECT_EQ(clone->GetIdPath(), "_X_Y_Z");
    EXPECT_EQ(clone->GetHTMLReport().View(),
              "<h4>Warnings were reported.</h4><h4>See details below:</h4><blockquote>"
              "<h4>Information</h4><p>one</p><p></p><h4>Warning mid</h4><blockquote>"
              "<h4>Warning</h4><p>x &amp; y</p><p>z</p></blockquote></blockquote>");
    const CQelString text = clone->GetTextReport();
    // The root is only Information; the headline takes its severity from the Warning two levels
    // down.
    EXPECT_TRUE(text.StartsWith("Warnings were reported.\nSee details below:\n  Information\n  one\n"));
    EXPECT_NE(text.Find("\n  mid\n      Warning\n      x & y\n      z\n"), CQelString::kNotFound)
        << text.View();
}

} // namespace
