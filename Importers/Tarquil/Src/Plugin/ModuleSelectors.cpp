/*
 * Answers the host's questions about the importer as a whole: what it can do, which file formats
 * and uncompressed subtypes it offers, and which capabilities it grants. Startup hands the host's
 * suites to the shared importer code and starts the Sonnel library, and Shutdown ends that library
 * and drops the caches and decoder pools shared between clips. The answers in between come from
 * constant tables, filtered by what the machine and the host support at the time of the call.
 */
#include "ModuleSelectors.h"

#include "CodecFamilies.h"
#include "DecoderPool.h"
#include "FileIdentity.h"
#include "IntraFrameCodecs.h"
#include "MPEGEngine.h"
#include "ProResRawEnvironment.h"
#include "QTNativeReader.h"
#include "RawFormats.h"
#include "SelectorCall.h"
#include "SuiteCache.h"
#include "Text.h"

#include <Ferrox/Device.h>
#include <Ostrel/Environment.h>
#include <Sonnel/Decoder.h>

#include <cstring>

namespace Tarquil {

namespace {

using namespace std::string_view_literals;

// One row of the format list. Both strings are views of literals, so a row owns nothing.
struct FileFormat {
    FourCC type;
    std::string_view nameKey;
    std::string_view extensions; // each ends in a NUL
};

// The sv suffix keeps the NULs inside the extension lists: "crm\0"sv has 4 characters, whereas a
// view made from a plain pointer would end at the first NUL. The Canon row must stay last, because
// EnumerateFormats ends the list at a format that isn't offered and would hide the rows after it.
constexpr FileFormat kFileFormats[] = {
    {kMovieFileType, "$$$/Quandor/Importers/Tarq/Name1=QuickTime Movie",
     "mov\0"
     "3gp\0"
     "3g2\0"
     "mp4\0"
     "m4v\0"
     "m4a\0"
     "qt\0"sv},
    {kCanonRawFileType, "$$$/Quandor/Importers/Tarq/Name2=Canon Cinema RAW Light", "crm\0"sv},
};

bool IsOffered(const FileFormat& format)
{
    // The QuickTime row is offered unconditionally; the Canon row needs a host that has a
    // decompressor for CRAW.
    return format.type != kCanonRawFileType || HostHasDecompressor("CRAW"_fourcc);
}

UncompressedSubtype MakeSubtype(FourCC codec, std::string_view nameKey)
{
    SubtypeName name{};
    // Copying at most one character less than the field holds cuts a long name short and leaves
    // the last character zero.
    Importer::Localize(nameKey).copy(name.data(), name.size() - 1);
    return {codec, name};
}

uint32_t GrantCapabilities(uint32_t requested)
{
    // The answer is a subset of the request. The two ProRes bits are granted as asked, and the
    // others only after a check: a request for kProRes and kProResRaw on a machine without ProRes
    // RAW yields kProRes alone.
    uint32_t granted = requested & (Capability::kProRes | Capability::kProResPassThrough);
    if ((requested & Capability::kProResRaw) && IsProResRawAvailable()) granted |= Capability::kProResRaw;
    // The order matters, since the last call switches zero copy on and isn't only a question. It
    // runs only when the host asked for the capability and GPU acceleration is available.
    if ((requested & Capability::kZeroCopy) && Ost::IsGPUAccelerationAvailable() &&
        Frx::EnableAfterburnerZeroCopy())
        granted |= Capability::kZeroCopy;
    return granted;
}

} // namespace

HostResult Startup(const HostParams* host, ImporterInformationRecord* record)
{
    constexpr uint32_t kPriority = 2;

    if (!host) return HostResult::BadHostParams;
    ImporterInformationRecord& information = Importer::Required(record);
    Importer::SetBasicSuite(host->GetBasicSuite());
    Importer::SetMPEGMediaAcceleratorSuite(Importer::CachedSuite<MediaAcceleratorSuite>());

    information.canMoveOrCopy = 1;
    information.hasSourceSettings = 1;
    information.keepsFilesOpen = 1;
    information.priority = kPriority;
    information.canDeliverAsynchronously = 1;
    information.readsAudioDirectly = 1;
    information.identifiesFiles = 1;
    information.hasCaptions = 1;
    Sonnel::Initialize();
    // Success is reported as StartedUp here and not as Ok.
    return HostResult::StartedUp;
}

HostResult Shutdown()
{
    Sonnel::Terminate();
    ClearFileIdentityCache();
    Brasque::ReleaseSharedDecoderPools();
    return HostResult::Ok;
}

HostResult EnumerateFormats(uint32_t index, FormatRecord& record)
{
    constexpr uint32_t kFormatFlags = 0xe618;

    // The host counts up from 0. With two rows, index 2 ends the list, and so does index 1 when
    // the Canon format isn't offered.
    if (index >= std::size(kFileFormats) || !IsOffered(kFileFormats[index])) return HostResult::EndOfList;
    const FileFormat& format = kFileFormats[index];
    record.fileType = format.type;
    record.flags = kFormatFlags;
    Importer::CopyToField(Importer::LocalizeToUTF8(format.nameKey), record.name);
    Importer::CopyToField(format.extensions, record.extensions);
    return HostResult::Ok;
}

HostResult GetPreferences(PreferencesRec& record)
{
    // Without a buffer the host is told that 0 bytes are needed. With one, the record is left
    // untouched.
    if (!record.buffer) record.size = 0;
    return HostResult::Ok;
}

HostResult GetUncompressedSubtypes(const HostParams* host, Packed<void*>& block)
{
    const UncompressedSubtype subtypes[] = {
        MakeSubtype(
            "v210"_fourcc,
            "$$$/Quandor/Importers/Tarquil/Uncompressed_YUV_10_bit_4_2_2=Uncompressed YUV 10 bit 4:2:2"),
        MakeSubtype(
            "2vuy"_fourcc,
            "$$$/Quandor/Importers/Tarquil/Uncompressed_YUV_8_bit_4_2_2=Uncompressed YUV 8 bit 4:2:2"),
    };
    // The block holds the whole array, both entries one after the other, and is a plain byte copy,
    // so an entry must not own anything.
    block = Importer::Required(host).Memory().allocateBlock(sizeof subtypes);
    if (!block) return HostResult::OutOfMemory;
    std::memcpy(block, subtypes, sizeof subtypes);
    return HostResult::Ok;
}

HostResult QueryCapabilities(CapabilityRec& record)
{
    record.known = Capability::kBasic;
    record.granted = GrantCapabilities(record.requested);
    // For a codec outside the ProRes family, colorManaged keeps the value that the host put there.
    // ProRes other than RAW is always reported as color managed.
    if (IsProResCodec(record.codec))
        record.colorManaged = !IsProResRawCodec(record.codec) || IsProResRawColorManaged();
    return HostResult::Ok;
}

} // namespace Tarquil
