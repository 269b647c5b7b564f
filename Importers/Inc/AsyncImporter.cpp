/*
 * Routes an asynchronous importer's selectors to its methods. The entry finds the importer from
 * the record, notes it in the call and dispatches to it. What the record is depends on the
 * selector: the importer itself for a stop or a deletion, otherwise a structure that begins with a
 * pointer to it.
 */
#include "AsyncImporter.h"

#include "SelectorCall.h"

namespace Importer {

HostResult AsyncImporter::Dispatch(AsyncSelector selector, void* record)
{
    // A lambda, so that the record is read as a request only for the selectors that bring one.
    const auto request = [record]() -> auto& { return static_cast<const AsyncRequestRec*>(record)->request; };
    switch (selector) {
    case AsyncSelector::Initiate: return InitiateAsyncIO(request());
    case AsyncSelector::Cancel: return CancelAsyncIO(request());
    case AsyncSelector::Stop: return StopAsyncIO();
    case AsyncSelector::Selector3: return EntrySelector3(record);
    case AsyncSelector::Selector5: return EntrySelector5(request());
    case AsyncSelector::Alias: return AliasFrameRequest(*static_cast<AsyncAliasRec*>(record));
    case AsyncSelector::Selector7: return EntrySelector7(record);
    default: return HostResult::Unsupported;
    }
}

AsyncImporter* AsyncImporterFromRecord(AsyncSelector selector, void* record)
{
    // The entry answers Ok for a null importer, so a missing record or a selector out of range is
    // passed over without an error.
    if (!record || selector < AsyncSelector::Initiate || selector > AsyncSelector::Selector7) return nullptr;
    if (selector == AsyncSelector::Delete) {
        delete static_cast<AsyncImporter*>(record);
        return nullptr;
    }
    void* object = selector == AsyncSelector::Stop ? record : static_cast<Packed<void*>*>(record)->Get();
    return static_cast<AsyncImporter*>(object);
}

HostResultCode AsyncImporterEntry(int32_t selector, void* record)
{
    SelectorCall call{Selector{selector}, nullptr, record, nullptr};
    const auto dispatch = [](SelectorCall& current) {
        const auto asyncSelector = static_cast<AsyncSelector>(current.selector);
        AsyncImporter* importer = AsyncImporterFromRecord(asyncSelector, current.param1);
        // Null after a deletion, so the call keeps no pointer to the freed importer.
        current.object = importer;
        return importer ? importer->Dispatch(asyncSelector, current.param1) : HostResult::Ok;
    };
    return RunSelector(call, dispatch, typeid(AsyncImporter));
}

AsyncEntryFunction* GetAsyncImporterEntry()
{
    return AsyncImporterEntry;
}

} // namespace Importer
