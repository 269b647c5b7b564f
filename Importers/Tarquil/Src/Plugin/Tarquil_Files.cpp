// The importer object's handlers that concern the clip's files: their description, their list, move and copy.
#include "Tarquil.h"

#include "FileDescription.h"
#include "FileIdentity.h"

#include <Quorn/File.h>
#include <zebcore/FileUtils.h>

namespace Tarquil {

// The host may ask about a clip that didn't open, so these two build the reader when it is missing.

HostResult Tarquil::GetFileDescription(FileDescriptionRec& record)
{
    if (!HasKnownFileType()) return HostResult::NotHandled;
    if (!mReader) {
        const CreatedReader created = BuildReader();
        if (created.result != HostResult::Ok) return HostResult::NotHandled;
        mReader = created.reader;
        ResolveReferences(*mReader, created.references);
    }
    return WriteFileDescription(mReader->GetMovie(), mReader->GetFiles(), Memory(), record);
}

HostResult Tarquil::GetVideoSampleTable(SampleTableRec& record)
{
    if (!HasKnownFileType()) return HostResult::NotHandled;
    if (!mReader) {
        mReader = CreateNativeReaderDiscardingReferences(mPath, kMovieFileType, mHostParams, mPoolID).reader;
        if (!mReader) return HostResult::NotHandled;
        mReader->SetFilePath(mPath, kMovieFileType);
    }
    return WriteVideoSampleTable(mReader->GetMovie(), record);
}

HostResult Tarquil::GetFileList(FileListRec& record)
{
    return ListClipFiles(mHostParams, mPath, record);
}

HostResult Tarquil::MoveOrCopyFile(MoveOrCopyRec& record)
{
    const std::u16string source = &Importer::Required(record.source.Get());
    const std::u16string destination = &Importer::Required(record.destination.Get());
    const bool succeeded = record.move ? MoveFile(source, destination) : CopyFile(source, destination);
    return succeeded ? HostResult::Ok : HostResult::MoveOrCopyFailed;
}

// A moved file that can't be read stays where it is now, and so does the clip.
bool Tarquil::MoveFile(const std::u16string& source, const std::u16string& destination)
{
    mReader.reset();
    if (Quorn::File::Move(source, destination) == Status::Ok) return ContinueAt(destination);
    ContinueAt(mPath);
    return false;
}

bool Tarquil::CopyFile(const std::u16string& source, const std::u16string& destination)
{
    if (Quorn::File::Copy(source, destination) != Status::Ok) return false;
    if (ContinueAt(destination)) return true;
    zebcore::utility::FileUtils::RemoveFile(destination);
    ContinueAt(source);
    return false;
}

// The host doesn't ask for the file information again, so the new reader is brought to where the old one was.
bool Tarquil::ContinueAt(const std::u16string& path)
{
    mPath = path;
    mReader.reset();
    if (OpenReader() != HostResult::Ok) return false;
    if (!mHasVideo && !mHasAudio) return true;

    imFileInfoRec8 info{.clipID = mClipID};
    StreamDecisions decisions;
    const HostResult result = mReader->GetInfo({.fileType = mFileType, .path = mPath.c_str()}, info,
                                               QT::SampleScope::Shown, decisions);
    if (IsDescribed(result) && !(mHasVideo && decisions.deferVideo)) return true;
    mReader.reset();
    return false;
}

} // namespace Tarquil
