/*
 * Seek targets are worked out from the sink's own Tell and GetSize, and text is turned to CR LF
 * before one Write, whose count decides success.
 */
#include "CQelByteSink.h"

uint64_t CQelByteSink::GetSeekTarget(uint64_t offset, QelSeekOrigin origin) const
{
    switch (origin) {
    case QelSeekOrigin::Start: return offset;
    case QelSeekOrigin::Current: return Tell() + offset;
    case QelSeekOrigin::End: return GetSize() + offset;
    }
    return Tell();
}

bool WriteText(CQelByteSink& sink, CQelString text, bool appendLineBreak)
{
    if (appendLineBreak) text += '\n';
    text.NormalizeLineEndings(CQelString::LineEndings::CRLF);
    return sink.Write(text.GetText(), text.GetLength()) == text.GetLength();
}
