// A reference movie as the set of files that it really is: their list, and an identifier that changes
// whenever one of them does.
#pragma once

#include <HostSDK/HostParams.h>
#include <HostSDK/Records.h>

namespace Tarquil {

// NotHandled for a self-contained movie, which the host identifies itself. An unchanged movie is parsed once.
HostResult CalculateFileIdentifier(const HostParams* host, FileIdentifierRec& record);
void ClearFileIdentityCache();

// References are resolved from clipPath, where the clip is now.
HostResult ListClipFiles(const HostParams* host, const std::u16string& clipPath, FileListRec& record);

} // namespace Tarquil
