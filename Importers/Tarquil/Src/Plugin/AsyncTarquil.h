// The asynchronous importer object of a clip. It keeps the clip's reader alive for as long as the host keeps
// it, which may be longer than the clip is open.
#pragma once

#include "AsyncImporter.h"
#include "QTNativeReader.h"

namespace Tarquil {

class AsyncTarquil : public Importer::AsyncImporter {
public:
    ~AsyncTarquil() override;

    void BindReader(ReaderPtr reader);

    HostResult InitiateAsyncIO(const imSourceVideoRec& request) override;
    HostResult CancelAsyncIO(const imSourceVideoRec& request) override;
    HostResult StopAsyncIO() override;
    // While the host scrubs through long-GOP MPEG-2, moves a request to a frame that decodes by itself.
    HostResult AliasFrameRequest(AsyncAliasRec& record) override;
    HostResult EntrySelector3(void* record) override;

private:
    ReaderPtr mReader;
};

} // namespace Tarquil
