// The two entries of an importer and the selectors that the host calls them with. The records are in
// Records.h; each comment says what param1 and param2 hold, with a dash for an unused one.
#pragma once

#include <HostSDK/Results.h>

struct HostParams;

enum class Selector : int32_t {
    Startup = 0,                         // ImporterInformationRecord, -
    Shutdown = 1,                        // -, -
    Quiet = 8,                           // -, the importer object
    CloseFile = 9,                       // -, the importer object
    GetFileDescription = 12,             // -, FileDescriptionRec
    GetVideoSampleTable = 13,            // -, SampleTableRec
    EnumerateFormats = 14,               // index, FormatRecord
    GetTrackAtom = 23,                   // -, TrackAtomRec
    ImportAudio = 25,                    // -, imImportAudioRec7
    EnumeratePixelFormats = 27,          // index, PixelFormatRec
    QueryFirstRevision = 28,             // -, -
    QuerySecondRevision = 36,            // -, -
    CreateImporter = 37,                 // -, imFileInfoRec8
    GetPreferences = 38,                 // -, PreferencesRec
    OpenFile = 39,                       // uint64_t file handle (out), FileOpenRec
    MoveOrCopyFile = 40,                 // MoveOrCopyRec, -
    GetDecimatedSize = 45,               // DecimatedSizeRec, -
    CreateAsyncImporter = 46,            // AsyncImporterRec, -
    GetSourceVideo = 47,                 // -, imSourceVideoRec
    GetTimeInfo = 52,                    // -, TimeInfoRec
    GetUncompressedSubtypes = 54,        // -, UncompressedSubtype* (out)
    GetDVRecordingInfo = 55,             // DVRecordingInfoRec, the importer object
    CalculateFileIdentifier = 57,        // FileIdentifierRec, -
    GetFileList = 59,                    // FileListRec, -
    InitiateAsyncClosedCaptionScan = 61, // -, imInitiateAsyncClosedCaptionScanRec
    GetNextClosedCaption = 62,           // -, imGetNextClosedCaptionRec
    CompleteAsyncClosedCaptionScan = 63, // -, imCompleteAsyncClosedCaptionScanRec
    GetAudioChannelLayout = 64,          // -, AudioChannelLayoutRec
    GetAsShotSourceSettings = 66,        // -, AsShotSettingsRec
    GetCodecPrivateData = 67,            // -, CodecPrivateRec
    QueryThirdRevision = 71,             // -, -
    ShowSourceSettingsDialog = 72,       // -, SourceSettingsDialogRec
    GetColorSpace = 73,                  // index, ColorSpaceRec
    GetStoredCaptionData = 76,           // anything but null, StoredCaptionDataRec
    QueryCapabilities = 80,              // CapabilityRec, -
    GetFileInfo = 81,                    // FileAccessRec, imFileInfoRec8
    GetEmbeddedLookEffect = 82,          // stream index, EmbeddedLookRec
    SelectClipFrameDescriptor = 83,      // -, FrameDescriptorRec
    GetColorSpaceFromOpaqueData = 84,    // the source settings, ColorSpaceRec
};

enum class AsyncSelector : int32_t {
    Initiate = 0,  // AsyncRequestRec
    Cancel = 1,    // AsyncRequestRec
    Stop = 2,      // the asynchronous importer object
    Selector3 = 3, // a record that starts with the object
    Delete = 4,    // the asynchronous importer object
    Selector5 = 5, // AsyncRequestRec
    Alias = 6,     // AsyncAliasRec
    Selector7 = 7, // a record that starts with the object
};

using ImportEntryFunction = HostResultCode(int32_t selector, HostParams* host, void* param1, void* param2);
using AsyncEntryFunction = HostResultCode(int32_t selector, void* record);

inline constexpr char kImportEntryName[] = "xImportEntry";
