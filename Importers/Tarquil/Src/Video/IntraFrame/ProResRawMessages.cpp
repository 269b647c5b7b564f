/*
 * Tells the user, and the host's usage report, when ProRes RAW clips can't be decoded on this
 * machine or only below full speed. AnnounceProResRawClip speaks about a clip as a whole, while
 * ProResRawReminder repeats the message during a long run of troubled requests. Flags shared by
 * the whole process keep the memory warning, the installer prompt and the usage note to one each.
 * The texts are localized together at their first use.
 */
#include "ProResRawMessages.h"

#include "ProResRawEnvironment.h"
#include "SuiteCache.h"
#include "Text.h"
#include "WhenAvailable.h"

#include <Quillet/Installer.h>
#include <Quorn/PathUtils.h>
#include <Vxm/Application.h>

#include <algorithm>

namespace Tarquil {

namespace {

constexpr uint64_t kRequestsPerReminder = 300;
constexpr size_t kTextCount = static_cast<size_t>(ProResRawText::Count);

#define TARQUIL_KEY "$$$/Quandor/Importers/Tarquil/"
#define HELP_LINK "Tarquil's README"
#define MORE_INFORMATION " For more information, see "

// Looked up by the number of the ProResRawText value, so the order has to follow that enumeration.
// A value added there needs its text at the same place here.
constexpr std::array<std::string_view, kTextCount> kProResRawKeys{
    TARQUIL_KEY "ProResRawRendererErrorTitle=ProRes RAW video decode issue.",
    TARQUIL_KEY "ProResRawSDKErrorUrl= " HELP_LINK " ",
    TARQUIL_KEY
    "CudaMemoryRendererErrorDescription=The selected CUDA GPU renderer does not meet the recommended "
    "memory requirements for highest decoding performance of ProRes RAW video." MORE_INFORMATION HELP_LINK,
    TARQUIL_KEY
    "MemoryRendererErrorDescription=The selected GPU renderer does not meet the recommended memory "
    "requirements for highest decoding performance of ProRes RAW video." MORE_INFORMATION HELP_LINK,
    TARQUIL_KEY "RendererError=ProRes RAW video decoding requires GPU renderer for highest "
                "performance." MORE_INFORMATION HELP_LINK,
    TARQUIL_KEY "ProResRawSDKErrorDescriptionWin=ProRes RAW video could not be decoded." MORE_INFORMATION,
    TARQUIL_KEY
    "RendererErrorDescription=ProRes RAW video decoding requires the CUDA GPU renderer for highest "
    "performance." MORE_INFORMATION HELP_LINK,
    TARQUIL_KEY "HeadlessRendererErrorDescriptionWin=ProRes RAW video decoding requires the CUDA GPU "
                "renderer." MORE_INFORMATION HELP_LINK,
    TARQUIL_KEY
    "SoftwareRendererErrorDescription=ProRes RAW video decoding requires the CUDA GPU renderer, which "
    "is not available on this machine." MORE_INFORMATION HELP_LINK,
};

#undef TARQUIL_KEY
#undef HELP_LINK
#undef MORE_INFORMATION

void PostProResRawError(const std::u16string& path, const std::u16string& message, uint32_t flags = 0)
{
    const std::u16string text = message + u"  " + Quorn::PathUtils::Win::StripUNC(path);
    // Without the host's error suite the message is dropped.
    if (const auto* errors = Importer::CachedSuite<ErrorSuite>())
        errors->postMessage(MessageKind::kError | flags, ProResRawMessages(ProResRawText::Title).c_str(),
                            text.c_str());
}

void ShowProResRawErrorMessage(const std::u16string& path)
{
    const std::u16string& reason = ProResRawMessages(ProResRawText::CannotDecode);
    // Posted on each call, unlike the prompt below.
    PostProResRawError(path, reason + ProResRawMessages(ProResRawText::HelpLink), MessageKind::kShowAtOnce);

    // Asked once per process, whether or not the installer could take the request.
    [[maybe_unused]] static const bool hasPrompted = Quillet::WhenAvailable([&] {
        // A headless process gets the message above but not the prompt.
        if (Vxm::GetApplicationType() != Vxm::ApplicationType::Headless)
            Quillet::PromptUserToUpgradeCodec(Quillet::InstallableCodec::ProResRaw, reason);
    });
}

void ReportProResRawUsage(const std::u16string& path, bool isUsable, const BasicSuite* basic)
{
    static std::atomic_flag hasReported;
    // Set before the suite is asked for, so only the first clip of the process can be reported,
    // whether or not the suite is there.
    if (hasReported.test_and_set()) return;
    if (const auto* usage = Importer::AcquireSuite<UsageReportingSuite>(basic))
        usage->reportNote(path.c_str(), isUsable ? u"" : u"Invalid_ProResRaw_Decoder_Installed;");
}

} // namespace

const std::u16string& ProResRawMessages(ProResRawText text)
{
    // Built once and never changed, so the returned references stay valid until the process ends.
    static const auto texts = [] {
        std::array<std::u16string, kTextCount> localized;
        std::ranges::transform(kProResRawKeys, localized.begin(), Importer::Localize);
        return localized;
    }();
    // ProResRawText::Count isn't a text, and at() throws for it.
    return texts.at(static_cast<size_t>(text));
}

void AnnounceProResRawClip(const std::u16string& path, const BasicSuite* basic)
{
    static std::atomic_flag hasWarnedOfMemory;
    // The first call in a process waits here for the slow check.
    const ProResRawEnvironment& environment = GetProResRawEnvironment();
    if (!environment.isUsable)
        ShowProResRawErrorMessage(path);
    else if (environment.hasLittleGPUMemory && !hasWarnedOfMemory.test_and_set())
        PostProResRawError(path, ProResRawMessages(ProResRawText::LittleMemory));
    ReportProResRawUsage(path, environment.isUsable, basic);
}

void ProResRawReminder::NoteRequest(const std::u16string& path)
{
    // Requests that have no trouble aren't counted.
    if (IsProResRawAvailable() && IsGPUAcceleratedRenderer()) return;
    // The count is tested before it is raised, so counts of 0, 300 and 600 bring a message and
    // those between them don't.
    if (mTroubledRequests++ % kRequestsPerReminder != 0) return;
    // If decoding itself works, the renderer must be what is wrong, so the hint is about that.
    if (IsProResRawAvailable())
        PostProResRawError(path, ProResRawMessages(ProResRawText::NeedsGPURenderer));
    else
        ShowProResRawErrorMessage(path);
}

} // namespace Tarquil
