// A stream of the C runtime, opened by the library's own strings.
#pragma once

#include "CQelString.h"

#include <Windows/FileIO.h>

class CQelPosixFile {
public:
    // The modes of fopen. Unless the mode has a 'b', each line feed is a CR LF pair in the file.
    bool Open(const CQelString& path, const CQelString& mode)
    {
        Close();
        const auto systemPath = path.ToExactUTF16();
        mStream = systemPath ? Windows::Stream::Open(*systemPath, mode.ToUTF16()) : Windows::Stream();
        return IsOpen();
    }

    bool Close() { return mStream.Close(); } // false when written data may be lost
    bool IsOpen() const { return bool(mStream); }

    bool Write(std::string_view bytes) { return mStream.Write(bytes); }

private:
    Windows::Stream mStream;
};
