/*
 * Builds the text of a failure from three parts: the action that failed, a plain explanation of
 * the result, and its code. Check joins the first two and the ImportError constructor appends the
 * code, so an error thrown without Check carries it as well.
 */
#include "ImportError.h"

#include <sstream>

namespace Client {

namespace {

// Some selectors pass on a status, and those are known by their hexadecimal form.
std::string CodeText(HostResult result)
{
    std::ostringstream text;
    // The cast gives a negative status its 32-bit pattern, so -2147467259 reads 0x80004005.
    if (result < HostResult::Error)
        text << "0x" << std::hex << static_cast<uint32_t>(result);
    else
        text << static_cast<int32_t>(result);
    return text.str();
}

} // namespace

// The raw result is kept beside the text, so that a caller can branch on it without parsing
// what().
ImportError::ImportError(const std::string& whatWentWrong, HostResult result)
    : std::runtime_error(whatWentWrong + " (result " + CodeText(result) + ")"), mResult(result)
{}

std::string Explain(HostResult result)
{
    using enum HostResult;
    // The phrases have neither a capital nor a full stop because Check sets them after a colon.
    switch (result) {
    case BadFile: return "the file, or media that it refers to, is missing or damaged";
    case NotHandled: return "the importer doesn't offer that for this movie";
    case OutOfMemory: return "there is not enough memory, or the size is impossible";
    case NoUsableTrack: return "it has no video or sound track";
    case NoSuchStream: return "there is no such stream";
    case ReadFailed: return "its data is missing from the file or unreadable";
    case ProtectedContent: return "it is copy-protected";
    case DecodeFailed: return "its data doesn't decode";
    case NotAMovie: return "it is not a QuickTime or MP4 movie, or it was cut short";
    case CodecNotNative: return "the importer doesn't decode its codec";
    case OpenFailed: return "the file is not readable";
    case NothingToImport: return "it has no video or sound that the importer reads";
    case NoAudioReader: return "the track's data is unreadable";
    case DialogBusy: return "another dialog is open";
    case EndOfData: return "its data ends too soon";
    case NoCaptions: return "it has no captions";
    case DescriptionsDiffer: return "its format changes within the track";
    case TrackUnreadable: return "its video track is damaged";
    case FileRefused: return "the decoder refuses the file";
    // Any code without a case of its own ends here. So would Ok, which Check filters out
    // beforehand.
    default: return "the movie is damaged, or the importer failed";
    }
}

void Check(HostResult result, const std::string& action)
{
    if (result != HostResult::Ok) throw ImportError("can't " + action + ": " + Explain(result), result);
}

} // namespace Client
