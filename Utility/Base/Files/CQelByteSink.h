// Somewhere that bytes can be written to, at any position: a file or a buffer in memory.
#pragma once

#include "CQelRunTimeTypeInfo.h"
#include "CQelString.h"

enum class QelSeekOrigin : uint32_t { Start, Current, End };

class CQelByteSink : public CQelRunTimeTypeInfo {
public:
    // Answers how many bytes were written.
    virtual uint64_t Write(const void* data, uint64_t count) = 0;
    // Answers the position afterwards. Offsets add modulo 2^64, so a negated one moves backwards.
    virtual uint64_t Seek(uint64_t offset, QelSeekOrigin origin) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t GetSize() const = 0;
    virtual const CQelString& GetName() const { return CQelString::GetEmpty(); }

protected:
    CQelByteSink() { AddClassId<CQelByteSink>(); }

    uint64_t GetSeekTarget(uint64_t offset, QelSeekOrigin origin) const;
};

// Writes the text with every line break as CR LF. True when all of it was written.
bool WriteText(CQelByteSink& sink, CQelString text, bool appendLineBreak);
