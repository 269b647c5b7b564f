// A pull reader for the XML that the library writes: no attributes, and in each element either child
// elements or one value, plain or in double quotes.
#pragma once

#include "CQelDeque.h"
#include "CQelString.h"

#include <optional>

// Thrown for every fault of syntax, with a localised message.
struct CQelXMLParseError {
    CQelString GetText() const;

    CQelString message;
    uint32_t line = 0;
    uint32_t column = 0;
};

class CQelXMLFile {
public:
    enum class Source { Text, File };
    enum class Tag { Start, End, EndOfText };

    // False for a file that can't be read or is empty.
    bool Open(const CQelString& textOrPath, Source source);
    void Reset() { *this = {}; }

    // At a start tag this reads the element's value as well.
    Tag NextTag();
    // Reads past the end of the element whose start tag came last. False at the end of the text.
    bool SkipElement();
    // At the end of the text notes it, and throws when elements are still open.
    bool CheckEndOfFile();
    void SkipBlanks();     // blanks and line breaks
    void SkipWhitespace(); // those, comments and declarations

    // After an end tag, the name of the element that is open again.
    const CQelString& GetTag() const { return mTag; }
    uint32_t GetTagHash(); // upper-cases the name
    const CQelString& GetValue() const { return mValue; }

    const CQelString& GetFileName() const { return mFileName; }
    uint32_t GetLine() const { return mLine; }
    uint32_t GetColumn() const { return mColumn; }
    bool IsEndOfText() const { return mEndOfText; }

private:
    char Peek() const { return mRest[0]; }
    char Take();
    CQelString ReadTagName();
    void CloseElement(const CQelString& name);
    void ReadValue();
    void ReadQuotedValue();
    void ReadPlainValue();
    [[noreturn]] void Fail(const char* key, const CQelString& detail = {}) const;
    [[noreturn]] void FailAtEnd(const CQelString& lookingFor);

    bool mIsOpen = false;
    bool mEndOfText = false;
    CQelString mFileName;
    CQelString mRest; // the text from the cursor on
    uint32_t mLine = 1;
    uint32_t mColumn = 0;
    char mUnpairedBreak = 0; // the CR or LF just passed, while its partner may still follow
    CQelDeletingDeque<CQelString> mOpenTags;
    CQelString mTag;
    std::optional<uint32_t> mTagHash;
    CQelString mValue;
};
