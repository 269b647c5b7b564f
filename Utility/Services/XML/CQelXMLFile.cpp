#include "CQelXMLFile.h"

#include "CQelDictionary.h"
#include "QelLimits.h"
#include "QelTextFile.h"

using QelCharacters::IsLineBreak;

CQelString CQelXMLParseError::GetText() const
{
    return message +
           CQelString::Formatted("\nLine: %d Column: %d", static_cast<int>(line), static_cast<int>(column));
}

bool CQelXMLFile::Open(const CQelString& textOrPath, Source source)
{
    CQelXMLFile opened;
    if (source == Source::Text) {
        opened.mRest = textOrPath;
        opened.mIsOpen = true;
    } else if (auto text = QelReadTextFile(textOrPath); text && !text->IsEmpty()) {
        opened.mRest = std::move(*text);
        opened.mFileName = textOrPath;
        opened.mIsOpen = true;
    }
    *this = std::move(opened);
    return mIsOpen;
}

CQelXMLFile::Tag CQelXMLFile::NextTag()
{
    if (!mIsOpen) throw CQelXMLParseError{QelLocalize("$$$/Errors/XMLFileIsNotOpen=XML file is not open.")};
    SkipWhitespace();
    if (CheckEndOfFile()) return Tag::EndOfText;

    mTagHash.reset();
    mTag = ReadTagName();
    if (mTag.StripPrefix("/")) {
        CloseElement(mTag);
        return Tag::End;
    }
    if (mOpenTags.GetCount() == QelLimits::kXMLNesting)
        Fail("$$$/Errors/ElementsNestedTooDeeply=Elements are nested too deeply", ": <" + mTag + ">");
    mOpenTags.Push(std::make_unique<CQelString>(mTag));
    ReadValue();
    return Tag::Start;
}

bool CQelXMLFile::SkipElement()
{
    for (uint32_t depth = 1; !mEndOfText;) {
        const Tag tag = NextTag();
        if (tag == Tag::Start) ++depth;
        if (tag == Tag::End && --depth == 0) return true;
    }
    return false;
}

bool CQelXMLFile::CheckEndOfFile()
{
    if (!mRest.IsEmpty()) return false;
    if (const CQelString* open = mOpenTags.GetLast()) FailAtEnd("</" + *open + ">");
    mEndOfText = true;
    return true;
}

void CQelXMLFile::SkipBlanks()
{
    while (QelCharacters::IsIn(Peek(), QelCharacters::kWhitespace))
        Take();
}

void CQelXMLFile::SkipWhitespace()
{
    for (SkipBlanks(); mRest.StartsWith("<!") || mRest.StartsWith("<?"); SkipBlanks())
        while (!mRest.IsEmpty() && Take() != '>') {
        }
}

uint32_t CQelXMLFile::GetTagHash()
{
    if (!mTagHash) {
        mTag.MakeUpper();
        mTagHash = mTag.GetHashNoCase();
    }
    return *mTagHash;
}

// CR LF and LF CR are one line break each.
char CQelXMLFile::Take()
{
    const char c = Peek();
    mRest.DeleteLeft(1);
    const bool startsBreak = IsLineBreak(c) && (mUnpairedBreak == 0 || mUnpairedBreak == c);
    if (startsBreak) ++mLine;
    mUnpairedBreak = startsBreak ? c : '\0';
    mColumn = IsLineBreak(c) ? 0 : mColumn + 1;
    return c;
}

CQelString CQelXMLFile::ReadTagName()
{
    if (Peek() != '<') Fail("$$$/Errors/Expected=Expected", " <");
    Take();
    CQelString name;
    while (Peek() != '>') {
        if (mRest.IsEmpty()) FailAtEnd(">");
        if (IsLineBreak(Peek()))
            Fail("$$$/Errors/NewlineUnexpectedInBrackets=Newline unexpected in < > brackets.");
        if (QelCharacters::IsIn(Peek(), QelCharacters::kBlanks))
            Fail("$$$/Errors/WhitespaceUnexpectedInBrackets=Whitespace unexpected in < > brackets.");
        name += Take();
    }
    Take();
    return name;
}

void CQelXMLFile::CloseElement(const CQelString& name)
{
    const CQelString* open = mOpenTags.GetLast();
    if (!open || !open->EqualsNoCase(name))
        Fail("$$$/Errors/UnexpectedEndTagAtRootLevel=Unexpected end tag at root level", ": </" + name + ">");
    mOpenTags.Pop();
    const CQelString* outer = mOpenTags.GetLast();
    mTag = outer ? *outer : CQelString::GetEmpty();
}

void CQelXMLFile::ReadValue()
{
    mValue.Clear();
    SkipBlanks();
    if (Peek() == '"')
        ReadQuotedValue();
    else
        ReadPlainValue();
}

void CQelXMLFile::ReadQuotedValue()
{
    Take();
    while (Peek() != '"') {
        if (mRest.IsEmpty()) FailAtEnd("'\"'");
        mValue += Take();
    }
    Take();
}

void CQelXMLFile::ReadPlainValue()
{
    while (Peek() != '<') {
        if (mRest.IsEmpty()) FailAtEnd("'<'");
        if (IsLineBreak(Peek()))
            Fail("$$$/Errors/UnexpectedNewlineInValue="
                 "Unexpected newline in value. Use \" \" to enclose values with newlines.");
        mValue += Take();
    }
    mValue.Trim();
}

void CQelXMLFile::Fail(const char* key, const CQelString& detail) const
{
    throw CQelXMLParseError{QelLocalize(key) + detail, mLine, mColumn};
}

void CQelXMLFile::FailAtEnd(const CQelString& lookingFor)
{
    mEndOfText = true;
    Fail("$$$/Errors/UnexpectedEndOfFileWhileLookingFor=Unexpected end of file while looking for",
         " " + lookingFor);
}
