/*
 * Passes a host call, made of a selector and two untyped arguments, to the Tarquil class, whose
 * table pairs each listed selector with a handler. The rows about the module need no clip, while
 * the others name member functions that work on the object of one clip. A host reaches the entry
 * function either as the module's export or through the static registration, and both ways lead to
 * the same code.
 */
#include "ImportEntry.h"

#include "FileIdentity.h"
#include "ModuleSelectors.h"
#include "Tarquil.h"

#include <Ostrel/Environment.h>

HostResultCode xImportEntry(int32_t selector, HostParams* host, void* param1, void* param2)
{
    // The first Tarquil is the namespace and the second is the class inside it.
    return Tarquil::Tarquil::ImportEntry(selector, host, param1, param2);
}

namespace Tarquil {

// The table is built inside a member function because the clip handlers it names are private, and
// their addresses can be taken only from within the class. OpenFile, GetFileInfo and CloseFile
// have no row here.
std::span<const Tarquil::SelectorRow> Tarquil::Selectors()
{
    using S = Selector;
    using enum HostResult;

    // The rows are static, so the span that is returned stays valid after the call. The lambdas
    // capture nothing and take what they need from the Call, which lets the table be constexpr. An
    // argument may also be a plain number: EnumerateFormats gets its index from the first and its
    // record from the second.
    static constexpr SelectorRow kRows[] = {
        // About the module
        {S::Startup, [](Call& call) { return Startup(call.host, call.First<ImporterInformationRecord*>()); }},
        {S::Shutdown, [](Call&) { return Shutdown(); }},
        {S::EnumerateFormats,
         [](Call& call) { return EnumerateFormats(call.First<uint32_t>(), call.Second<FormatRecord&>()); }},
        {S::GetPreferences, [](Call& call) { return GetPreferences(call.Second<PreferencesRec&>()); }},
        {S::GetUncompressedSubtypes,
         [](Call& call) { return GetUncompressedSubtypes(call.host, call.Second<Packed<void*>&>()); }},
        {S::QueryCapabilities, [](Call& call) { return QueryCapabilities(call.First<CapabilityRec&>()); }},
        {S::CalculateFileIdentifier,
         [](Call& call) { return CalculateFileIdentifier(call.host, call.First<FileIdentifierRec&>()); }},
        {S::QueryFirstRevision, Answer<SupportsFirstRevision>},
        {S::QuerySecondRevision, Answer<SupportsSecondRevision>},
        {S::QueryThirdRevision, Answer<SupportsThirdRevision>},

        // About a clip
        {S::Quiet, OnObject<&Tarquil::Quiet>},
        {S::GetTrackAtom, OnSecondRecord<&Tarquil::GetTrackAtom>},
        {S::GetTimeInfo, OnSecondRecord<&Tarquil::GetTimeInfo>},
        {S::GetDVRecordingInfo, OnObject<&Tarquil::GetDVRecordingInfo>},
        {S::GetCodecPrivateData, OnSecondRecord<&Tarquil::GetCodecPrivateData>},

        // About its files
        {S::GetFileDescription, OnSecondRecord<&Tarquil::GetFileDescription>},
        {S::GetVideoSampleTable, OnSecondRecord<&Tarquil::GetVideoSampleTable>},
        {S::GetFileList, OnFirstRecord<&Tarquil::GetFileList>},
        {S::MoveOrCopyFile, OnFirstRecord<&Tarquil::MoveOrCopyFile>},

        // About its captions
        {S::InitiateAsyncClosedCaptionScan, OnSecondRecord<&Tarquil::InitiateAsyncClosedCaptionScan>},
        {S::GetNextClosedCaption, OnSecondRecord<&Tarquil::GetNextClosedCaption>},
        {S::CompleteAsyncClosedCaptionScan, OnSecondRecord<&Tarquil::CompleteAsyncClosedCaptionScan>},
        {S::GetStoredCaptionData, OnSecondRecord<&Tarquil::GetStoredCaptionData>},

        // About its colour and source settings
        {S::GetColorSpace, OnSecondRecord<&Tarquil::GetColorSpace>},
        {S::GetColorSpaceFromOpaqueData, OnSecondRecord<&Tarquil::GetColorSpaceFromOpaqueData>},
        {S::GetEmbeddedLookEffect, OnSecondRecord<&Tarquil::GetEmbeddedLookEffect>},
        {S::GetAsShotSourceSettings, OnSecondRecord<&Tarquil::GetAsShotSourceSettings, NotHandled>},
        {S::ShowSourceSettingsDialog, OnSecondRecord<&Tarquil::ShowSourceSettingsDialog, NotHandled>},

        // About its frames
        {S::EnumeratePixelFormats, OnSecondRecord<&Tarquil::EnumeratePixelFormats>},
        {S::GetDecimatedSize, OnFirstRecord<&Tarquil::GetDecimatedSize>},
        {S::SelectClipFrameDescriptor, OnSecondRecord<&Tarquil::SelectClipFrameDescriptor>},
        {S::GetSourceVideo, OnSecondRecord<&Tarquil::GetSourceVideo>},
        {S::CreateAsyncImporter, OnFirstRecord<&Tarquil::CreateAsyncImporter>},

        // About its audio
        {S::ImportAudio, OnSecondRecord<&Tarquil::ImportAudio>},
        {S::GetAudioChannelLayout, OnSecondRecord<&Tarquil::GetAudioChannelLayout>},
    };
    return kRows;
}

void RegisterAsStaticPlugin()
{
    constexpr size_t kEntrySlots = 9; // those that a plug-in doesn't use stay empty
    // A reinterpret_cast isn't allowed in a constant expression, so this array is const where its
    // size is constexpr. One of the 9 slots is filled here and the other 8 are value-initialized.
    const zebcore::utility::PluginEntryInfo entries[kEntrySlots] = {
        {reinterpret_cast<const void*>(&xImportEntry), kImportEntryName}};
    // The date and time are those at which this source file was compiled, so a build that doesn't
    // recompile it leaves them as they were.
    Ost::RegisterStaticPlugin(Ost::PluginKind::Importer, "Tarquil", entries, __DATE__, __TIME__);
}

} // namespace Tarquil
