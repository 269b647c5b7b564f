// An error, with the errors that explain it, and its reports for the user in plain text and in HTML.
#pragma once

#include "CQelDeque.h"
#include "CQelString.h"

// Any other value is reported as an internal error.
enum class QelSeverity : int32_t { Information, Warning, Error };

class CQelError {
public:
    // A line or column of 0 is not shown.
    CQelError(CQelString message, CQelString file, uint32_t line, uint32_t column, QelSeverity severity,
              CQelString id = {});
    CQelError(CQelString message, QelSeverity severity, CQelString id = {});
    CQelError(std::unique_ptr<CQelError> child, CQelString message, CQelString file, uint32_t line,
              uint32_t column, QelSeverity severity, CQelString id = {});
    CQelError(std::unique_ptr<CQelError> child, CQelString message, QelSeverity severity, CQelString id = {});
    CQelError(const CQelError& other);
    CQelError& operator=(const CQelError&) = delete;
    virtual ~CQelError() = default;

    void AddChild(std::unique_ptr<CQelError> child); // null adds nothing

    virtual std::unique_ptr<CQelError> Clone() const; // null when memory runs out
    virtual CQelString GetMessage() const { return mMessage; }
    virtual CQelString GetFile() const { return mFile; }
    virtual uint32_t GetLine() const { return mLine; }
    virtual uint32_t GetColumn() const { return mColumn; }
    virtual QelSeverity GetMaxSeverity() const;
    virtual CQelString GetHTMLReport(bool nested = false) const;
    virtual CQelString GetTextReport(uint32_t indent = 0, bool nested = false) const;

    // The identifiers of the tree, depth first, each after an underscore.
    CQelString GetIdPath() const;

private:
    struct PositionMarkup;

    CQelString GetHeadline() const;
    CQelString DescribePosition(const CQelString& file, const PositionMarkup& markup) const;

    CQelString mMessage;
    CQelString mFile;
    uint32_t mLine;
    uint32_t mColumn;
    QelSeverity mSeverity;
    CQelString mId;
    CQelDeletingDeque<CQelError> mChildren;
};
