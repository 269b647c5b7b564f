// The libraries that do no more than answer from the configuration record.
#include "HostConfiguration.h"

#include <CodecSDK/ImporterInfo.h>

using Host::GetConfiguration;

Vxm::ApplicationType Vxm::GetApplicationType()
{
    return GetConfiguration().applicationType;
}

bool Vxm::IsAbleToSupportColorManagement()
{
    return GetConfiguration().managesColor;
}

std::shared_ptr<const Frx::Device> Frx::Detail::GetPrimaryDevice(DeviceFramework framework)
{
    const auto& devices = GetConfiguration().gpuDevices;
    const auto found = devices.find(framework);
    // The caller gets a copy of its own, which later changes to the record don't reach, or null if
    // the framework has no device.
    return found == devices.end() ? nullptr : std::make_shared<const Device>(found->second);
}

bool Frx::ProResRawDebayerTest(int32_t width, int32_t height, const std::shared_ptr<const Device>& device)
{
    // A missing device is an ordinary input here and just fails the test.
    return device && device->canDebayer && width > 0 && height > 0;
}

bool Frx::EnableAfterburnerZeroCopy()
{
    return GetConfiguration().hasZeroCopyAccelerator;
}

bool Quillet::CodecInstalled(InstallableCodec codec)
{
    return GetConfiguration().installedCodecs.contains(codec);
}

bool Quillet::DecoderInstallerEnabled(InstallableCodec codec)
{
    return GetConfiguration().installableCodecs.contains(codec);
}

void Quillet::PromptUserToUpgradeCodec(InstallableCodec codec, std::u16string_view reason)
{
    // Calling an empty std::function would throw, so without a prompt the request is dropped.
    if (const auto& prompt = GetConfiguration().promptToInstall) prompt(codec, reason);
}

void Quillet::ApplyRuntimeInstallFolder(mpegInInfo& info)
{
    // c_str() points into the record's own string, so the pointer is good only until the folder is
    // changed there.
    info.installFolder = GetConfiguration().codecInstallFolder.c_str();
}

zebworkspace::workspace::TopLevelWindow* zebworkspace::workspace::WorkspaceUtils::FindMainTopLevelWindow()
{
    // The record keeps the ownership; the result is null while no window is set.
    return GetConfiguration().mainWindow.get();
}
