/*
 * Finds out whether ProRes RAW can be decoded by going from cheap tests to costly ones: the codec,
 * the installed libraries and their version, the GPU, and last a small frame decoded for real. The
 * first test that fails ends the check. GetProResRawEnvironment keeps the outcome for the life of
 * the process. The questions about the current renderer aren't kept but put to the host on each
 * call, because the user can change it.
 */
#include "ProResRawEnvironment.h"

#include "Diagnostics.h"
#include "FaultGuard.h"
#include "Frame.h"
#include "HostDecompressor.h"
#include "RawFormats.h"
#include "SuiteCache.h"

#include <Brasque/CodecFactory.h>
#include <Ferrox/Device.h>
#include <Ostrel/Environment.h>
#include <Windows/Installations.h>
#include <zebcore/FileSupport.h>

#include <algorithm>

namespace Tarquil {

namespace {

using Frx::DeviceFramework;
using zebcore::filesupport::Dir;
using zebcore::filesupport::File;

constexpr char16_t kInstalledFoldersKey[] = uR"(SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\Folders)";
constexpr std::u16string_view kDecoderLibrary = u"PRRawDecoder.dll";
constexpr std::u16string_view kDebayerLibrary = u"PRRawDebayer.dll";
constexpr uint8_t kRejectedMajorNumber = 1;
constexpr uint8_t kRejectedMinorNumber = 1;

// Four GiB, or 4294967296 bytes.
constexpr uint64_t kRecommendedGPUMemory = uint64_t{4} << 30;
constexpr std::string_view kPrimaryGPURenderer = "7EE0AB59-822D-44cc-AC10-16279D041016";
constexpr std::string_view kSecondaryGPURenderer = "BE93941A-7488-4117-8A46-7E3596950307";

// Serves both as the codec of the test frame and as the one whose support is asked about before
// anything else.
constexpr FourCC kTestFrameCodec = "aprn"_fourcc;
constexpr int32_t kTestFrameSide = 16;
constexpr std::array<uint8_t, 112> kTestFrame{
    0,   0,   0,   112, 112, 114, 114, 102, 0,   72,  0,   0,   97,  112, 108, 48,  //
    0,   16,  0,   16,  0,   0,   0,   0,   0,   1,   255, 255, 63,  198, 144, 53,  //
    63,  230, 40,  102, 63,  60,  232, 111, 61,  222, 228, 11,  61,  212, 97,  87,  //
    62,  157, 247, 161, 63,  85,  151, 124, 190, 18,  77,  86,  61,  48,  105, 66,  //
    190, 168, 59,  99,  63,  175, 241, 206, 64,  1,   153, 154, 0,   0,   0,   8,   //
    0,   20,  64,  2,   0,   3,   0,   3,   0,   3,   128, 174, 144, 128, 110, 136, //
    128, 61,  72,  128, 238, 208, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0};

bool HasProResRawLibraries(const Dir& folder)
{
    // Both libraries have to be in the same folder; one in each of two folders doesn't count.
    const std::vector<File> files = folder.Files();
    return std::ranges::count(files, kDecoderLibrary, &File::Name) > 0 &&
           std::ranges::count(files, kDebayerLibrary, &File::Name) > 0;
}

// The installer lists every folder that it has made as the name of a value.
std::optional<Dir> FindProResRawInstallFolder()
{
    for (const std::u16string& path : Windows::ListRegistryValueNames(kInstalledFoldersKey)) {
        // A listed folder may be gone by now, so its existence is tested before its files are
        // listed. The first match ends the search, and its version alone decides, even if another
        // installation follows.
        if (Dir folder(path); folder.Exists() && HasProResRawLibraries(folder)) return folder;
    }
    return std::nullopt;
}

// Only the low bytes of the two numbers tell the rejected release apart.
bool IsRejectedVersion(const Windows::ProductVersion& version)
{
    // Version 1.1 is rejected, while 1.2 and 2.1 pass. A major number of 257 has the low byte 1
    // and so counts as 1.
    return static_cast<uint8_t>(version.majorNumber) == kRejectedMajorNumber &&
           static_cast<uint8_t>(version.minorNumber) == kRejectedMinorNumber;
}

bool CheckProResRawSdkVersion()
{
    const std::optional<Dir> folder = FindProResRawInstallFolder();
    if (!folder) {
        IMPORTER_TRACE("ProResRaw", 5, "Can't find ProRes RAW installation.");
        return false;
    }
    IMPORTER_TRACE("ProResRaw", 5, " ProResRAW Installation found at ", folder->FullPath());
    // The debayer library's version stands for the whole installation; the decoder library's isn't
    // read.
    const auto version = Windows::GetProductVersion(File(*folder, kDebayerLibrary).FullPath());
    if (!version) IMPORTER_TRACE("ProResRaw", 5, "Can't find ProRes RAW SDK Version.");
    // A version that can't be read counts as a failure, just like the rejected one.
    return version && !IsRejectedVersion(*version);
}

std::shared_ptr<const Frx::Device> GetPrimaryGPUDevice(DeviceFramework framework)
{
    // Null without GPU acceleration, so callers have to test the device before they use it.
    return Ost::IsGPUAccelerationAvailable() ? Frx::Detail::GetPrimaryDevice(framework) : nullptr;
}

bool CanDebayer(DeviceFramework framework)
{
    const auto device = GetPrimaryGPUDevice(framework);
    return device && Frx::ProResRawDebayerTest(kTestFrameSide, kTestFrameSide, device);
}

bool DecodeProResRawTestFrameBody()
{
    using Brasque::CodecErrorType;
    const Brasque::DecompressorPtr decompressor =
        Importer::MakeHostDecompressor(kTestFrameCodec, Brasque::CodecVendor::Default);
    const FrameFormat format{kTestFrameSide, kTestFrameSide, GetProResRawPixelFormat()};
    const auto frame = Importer::Frame::CreatePlenar(
        format, {1, 1}, Ost::VmxSDKColorSpaceIDtoZEBColorSpace(Ost::ColorSpaces::OR709VmxSDKColorSpaceID()));
    Qpix output = frame.Get();
    // The order matters: decompressor and frame are tested before use, and decompression has to
    // begin before pixels are asked for. Only the error codes count; the decoded picture isn't
    // compared with anything. A debayer test passed on either framework is enough.
    return decompressor && frame &&
           decompressor->BeginDecompression(format, {}, {}) == CodecErrorType::None &&
           decompressor->DecompressPixels({kTestFrame}, format, output, {}) == CodecErrorType::None &&
           (CanDebayer(DeviceFramework::Primary) || CanDebayer(DeviceFramework::Secondary));
}

bool DecodeProResRawTestFrame()
{
    // Carries the body's answer out of the lambda. RunGuarded's own result is a separate
    // condition, and both have to be true.
    bool isDecoded = false;
    return Importer::RunGuarded({"ProResRawEnvironment", __LINE__, "DecodeProResRawTestFrame"},
                                [&] { isDecoded = DecodeProResRawTestFrameBody(); }) &&
           isDecoded;
}

bool HasLittleGPUMemory()
{
    // A missing device isn't small, and neither is one with exactly the recommended amount.
    const auto isSmall = [](const auto& device) {
        return device && device->memoryBytes < kRecommendedGPUMemory;
    };
    // Intel's processors share the machine's memory, whatever they report.
    const auto secondary = GetPrimaryGPUDevice(DeviceFramework::Secondary);
    // The name is read only after isSmall has shown that the secondary device exists. One of 2 GiB
    // with Intel in its name is passed over, while a primary device of 2 GiB counts whatever its
    // name.
    return isSmall(GetPrimaryGPUDevice(DeviceFramework::Primary)) ||
           (isSmall(secondary) && secondary->name.find("Intel") == std::string::npos);
}

bool IsCurrentRenderer(std::string_view identifier)
{
    using zebcore::utility::Guid;
    GuidText current{};
    if (const auto* suite = Importer::CachedSuite<AcceleratedRenderInvocationSuite>())
        suite->getRendererID(&current);
    // Compared as parsed identifiers and not as text, so the case of the letters makes no
    // difference. The last character of the buffer is left out, being the terminator's place.
    return Guid::Parse({current.data(), current.size() - 1}) == Guid::Parse(identifier);
}

} // namespace

ProResRawEnvironment CheckProResRawEnvironment()
{
    if (!IsSupportedProResRaw(kTestFrameCodec) || !CheckProResRawSdkVersion()) return {};
    IMPORTER_TRACE("ProResRaw", 5, "Found Valid ProResRAW SDK version.");
    // The test frame comes last because it needs both usable frames and a GPU. After any failure
    // the memory isn't looked at, so hasLittleGPUMemory is true only on a usable machine.
    if (!Importer::CanUseFrames() || !Ost::IsGPUAccelerationAvailable() || !DecodeProResRawTestFrame())
        return {};
    return {.isUsable = true, .hasLittleGPUMemory = HasLittleGPUMemory()};
}

const ProResRawEnvironment& GetProResRawEnvironment()
{
    // The language runs this initializer once, even with several threads arriving together.
    // Libraries installed later go unnoticed until the process starts again.
    static const ProResRawEnvironment environment = CheckProResRawEnvironment();
    return environment;
}

bool IsProResRawAvailable()
{
    return GetProResRawEnvironment().isUsable;
}

bool IsGPUAcceleratedRenderer()
{
    return IsPrimaryGPURenderer() || IsCurrentRenderer(kSecondaryGPURenderer);
}

bool IsPrimaryGPURenderer()
{
    return IsCurrentRenderer(kPrimaryGPURenderer);
}

} // namespace Tarquil
