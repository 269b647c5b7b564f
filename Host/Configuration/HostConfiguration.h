// What this host is and has. The defaults tell the truth about it; tests change them to reach the paths
// that need another kind of machine.
#pragma once

#include <Brasque/CodecFactory.h>
#include <Ferrox/Device.h>
#include <Keelson/Preferences.h>
#include <Quillet/Installer.h>
#include <Vxm/Application.h>
#include <zebworkspace/Workspace.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace Host {

// How closely the host keeps to what its interfaces promise and no more. The friendly profile is the stand-in
// as it has always been; the strict one does what a real host may: it reports negative row strides, lets
// decoders write their coded height, answers 0 for rates it can't express, completes refused reads, hands out
// uncleared memory, files frames by their cache kind, fails to make decoders, completes asynchronous decodes
// on a thread of its own and refuses to close what never opened. Each library asks `Strict()` at the place
// where it would behave differently.
enum class Profile { Friendly, Strict };

// What the strict profile leaves in the memory and the frames that it hands out: easy to tell from any
// picture or sample.
inline constexpr uint8_t kUnclearedByte = 0xA5;

// TARQUIL_STRICT_HOST=1 selects the strict profile for every process that loads the host: the driver, the
// tests and the fuzz targets.
Profile ProfileFromEnvironment();

struct Configuration {
    Profile profile = ProfileFromEnvironment();
    [[nodiscard]] bool Strict() const { return profile == Profile::Strict; }

    Vxm::ApplicationType applicationType = Vxm::ApplicationType::Editor;
    std::map<std::string, std::string, std::less<>> translations; // by key, without its default text

    std::shared_ptr<zebworkspace::workspace::TopLevelWindow> mainWindow;
    uint32_t transmitOutputCount = 0; // external video monitors

    bool managesColor = false;
    bool managesSourceColorSpaces = false;
    bool managesMPEG4Color = false;
    bool acceptsLooks = true;
    std::optional<Kls::StoredValue> h264AccelerationPreference; // empty until the user has chosen

    // Optional components: "Quillet" among the initialised ones means that there is an installer.
    std::set<std::string, std::less<>> initializedComponents;
    std::set<Quillet::InstallableCodec> installedCodecs;
    std::set<Quillet::InstallableCodec> installableCodecs;
    std::function<void(Quillet::InstallableCodec, std::u16string_view reason)> promptToInstall;
    std::u16string codecInstallFolder;

    std::map<Frx::DeviceFramework, Frx::Device> gpuDevices;
    bool hasZeroCopyAccelerator = false;
    bool hasGPU = false;
    std::string rendererID = "5d1c8f04-73b2-4e6a-9c57-20a4e8b3f691"; // the software renderer

    // The software decoders answer for the vendors named here.
    std::set<Brasque::CodecVendor> hardwareDecoders;
    bool nvidiaDecodes10Bit422 = false;
    bool isAppleSilicon = false;
    std::set<Brasque::CodecType>
        missingCodecs; // treated as if the host had neither compressor nor decompressor

    // Called as each decoder of pictures opens, from the thread that opens it, with the pixels of the
    // pictures that it is to decode, for a program that prepares its heap for them.
    std::function<void(int64_t pixels)> beforePictureDecoder;
};

// Not synchronised: set it up before the importer starts, or while the importer is idle.
Configuration& GetConfiguration();

} // namespace Host
