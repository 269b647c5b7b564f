// The installer of the host's optional components. Call it only once it has finished initialising.
#pragma once

#include <string_view>

struct mpegInInfo;

namespace Quillet {

enum class InstallableCodec { HEVC = 2, ProResRaw = 3 };

bool CodecInstalled(InstallableCodec codec);
bool DecoderInstallerEnabled(InstallableCodec codec);
void PromptUserToUpgradeCodec(InstallableCodec codec, std::u16string_view reason);
// Tells the codec SDK where the optional components are.
void ApplyRuntimeInstallFolder(mpegInInfo& info);

} // namespace Quillet
