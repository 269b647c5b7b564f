#include "SelectorCall.h"

#include "Diagnostics.h"

#include <HostSDK/Records.h>

#include <algorithm>

namespace Importer {

namespace {

// Selectors about a clip that are declined only after the clip's object has been found.
struct DeclinedSelector {
    int32_t selector;
    void* SelectorCall::* record = &SelectorCall::param2;
    size_t slotOffset = 0;
};

constexpr DeclinedSelector kDeclinedSelectors[] = {
    {56, &SelectorCall::param1},
    {60, &SelectorCall::param1},
    {65, &SelectorCall::param2, offsetof(FrameDescriptorRec, importer)},
    {58},
    {68},
    {69},
    {70},
    {74},
    {75},
    {77},
    {78},
    {79},
    {85},
    {86},
};

std::string ClassName(const std::type_info& module)
{
    return "class " + zebcore::debug::GetTypeName(module);
}

void ReportFromTemplate(const std::type_info& module, std::string_view function, const std::string& message)
{
    const std::string name = Concatenate("VmxImportModule<", ClassName(module), ">::", function);
    BreakIntoDebuggerIfAsked(
        zebcore::debug::DoSimpleAssert({"VmxImportModule.h", __LINE__, name}, "false", message));
}

// Memory may be too short even for the report; the host must get its answer all the same.
HostResult ReportThrow(const SelectorCall& call, const std::type_info& module, HostResult result,
                       std::string_view kind, const char* what = nullptr) noexcept
try {
    ReportFromTemplate(module, "ImportEntry",
                       Concatenate("plugin.VmxImportModule  importmod:0x", std::hex,
                                   reinterpret_cast<uintptr_t>(call.object), std::dec, " Threw ", kind,
                                   " during  selector:", call.selector, what ? ". what() returned " : "",
                                   what ? what : ""));
    return result;
} catch (...) {
    return result;
}

} // namespace

HostResult RunSelector(SelectorCall& call, HostResult (*action)(SelectorCall&),
                       const std::type_info& module) noexcept
try {
    return action(call);
} catch (const MissingParameter&) {
    return HostResult::OtherError;
} catch (const std::bad_alloc&) {
    return ReportThrow(call, module, HostResult::OutOfMemory, "a bad_alloc");
} catch (const std::exception& exception) {
    return ReportThrow(call, module, HostResult::OtherError, "an EXCEPTION", exception.what());
} catch (...) {
    return ReportThrow(call, module, HostResult::OtherError, "an unknown EXCEPTION");
}

HostResult DeclineSelector(const SelectorCall& call)
{
    const auto* declined = std::ranges::find(kDeclinedSelectors, static_cast<int32_t>(call.selector),
                                             &DeclinedSelector::selector);
    if (declined == std::end(kDeclinedSelectors)) return HostResult::NotHandled;

    const std::byte* record = &Argument<const std::byte&>(call.*declined->record);
    const auto* slot = reinterpret_cast<const ImporterSlot*>(record + declined->slotOffset);
    return slot->Get() ? HostResult::NotHandled : HostResult::OtherError;
}

void ReportFailedCreation(const std::type_info& module, const std::exception& exception)
{
    ReportFromTemplate(module, "CreateImportModuleInstance",
                       Concatenate("<plugin.VmxImportModule> An exception occured creating ImportModule ",
                                   ClassName(module), " what() returned ", exception.what()));
}

} // namespace Importer
