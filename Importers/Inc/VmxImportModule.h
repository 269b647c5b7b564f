// What every importer plug-in has in common: one object for each clip, the dispatch of selectors to it, and
// the barrier that keeps exceptions from the host.
//
// The importer class derives from this and supplies OpenFile, GetFileInfo and CloseFile, which decide its
// objects' lives, and a static Selectors() with a row for every other selector that it handles.
#pragma once

#include "SelectorCall.h"

#include <HostSDK/Records.h>

#include <algorithm>
#include <memory>

template <typename Module>
class VmxImportModule {
public:
    using Call = Importer::SelectorCall;

    struct SelectorRow {
        Selector selector;
        HostResult (*action)(Call&);
    };

    virtual ~VmxImportModule() = default;
    virtual void SetHostParams(HostParams* host) { mHostParams = host; }

    static HostResultCode ImportEntry(int32_t selector, HostParams* host, void* param1, void* param2)
    {
        Call call{Selector{selector}, host, param1, param2};
        return Importer::RunSelector(call, Dispatch, typeid(Module));
    }

    static std::unique_ptr<Module> CreateImportModuleInstance(HostParams* host)
    try {
        auto module = std::make_unique<Module>();
        module->SetHostParams(host);
        return module;
    } catch (const std::exception& exception) {
        Importer::ReportFailedCreation(typeid(Module), exception);
        throw;
    }

protected:
    // Actions for the rows. Each finds the clip's object and passes it the records that its handler takes.

    // For Handler(record) or Handler(param1, record), where the record is param2 and holds the object.
    template <auto Handler, HostResult kWithoutObject = HostResult::OtherError>
    static HostResult OnSecondRecord(Call& call)
    {
        return Forward(call, Handler, call.param2, kWithoutObject);
    }

    // For Handler(record), where the record is param1 and holds the object.
    template <auto Handler>
    static HostResult OnFirstRecord(Call& call)
    {
        return Forward(call, Handler, call.param1, HostResult::OtherError);
    }

    // For Handler() or Handler(param1), where param2 is the object.
    template <auto Handler>
    static HostResult OnObject(Call& call)
    {
        call.object = call.param2;
        if (!call.object) return HostResult::OtherError;
        Module& module = *static_cast<Module*>(call.object);
        if constexpr (std::is_invocable_v<decltype(Handler), Module&>)
            return (module.*Handler)();
        else
            return WithFirstParameter(module, Handler, call);
    }

    template <HostResult kAnswer>
    static HostResult Answer(Call& /*call*/)
    {
        return kAnswer;
    }

    HostParams* mHostParams = nullptr;

private:
    friend Module;
    VmxImportModule() = default;

    template <typename Record>
    static Module* ObjectIn(Call& call, const Record& record)
    {
        call.object = record.importer;
        return static_cast<Module*>(call.object);
    }

    template <typename Record>
    static HostResult Forward(Call& call, HostResult (Module::*handler)(Record&), void* parameter,
                              HostResult withoutObject)
    {
        Record& record = Importer::Argument<Record&>(parameter);
        Module* module = ObjectIn(call, record);
        return module ? (module->*handler)(record) : withoutObject;
    }

    template <typename First, typename Record>
    static HostResult Forward(Call& call, HostResult (Module::*handler)(First, Record&), void* parameter,
                              HostResult withoutObject)
    {
        Record& record = Importer::Argument<Record&>(parameter);
        Module* module = ObjectIn(call, record);
        return module ? (module->*handler)(call.First<First>(), record) : withoutObject;
    }

    template <typename First>
    static HostResult WithFirstParameter(Module& module, HostResult (Module::*handler)(First),
                                         const Call& call)
    {
        return (module.*handler)(call.First<First>());
    }

    static HostResult Dispatch(Call& call)
    {
        switch (call.selector) {
        case Selector::CreateImporter: return Create(call);
        case Selector::OpenFile: return Open(call);
        case Selector::GetFileInfo: return Inform(call);
        case Selector::CloseFile: return Close(call);
        default: break;
        }
        const std::span<const SelectorRow> rows = Module::Selectors();
        const auto row = std::ranges::find(rows, call.selector, &SelectorRow::selector);
        return row == rows.end() ? Importer::DeclineSelector(call) : row->action(call);
    }

    static HostResult Create(const Call& call)
    {
        auto& record = call.Second<imFileInfoRec8&>();
        if (!record.importer) record.importer = CreateImportModuleInstance(call.host).release();
        return HostResult::NotHandled;
    }

    // An object made for the purpose is kept only if the clip opens.
    static HostResult Open(const Call& call)
    {
        auto& fileHandle = call.First<uint64_t&>();
        auto& record = call.Second<FileOpenRec&>();
        if (record.importer) return static_cast<Module*>(record.importer.Get())->OpenFile(fileHandle, record);

        auto module = CreateImportModuleInstance(call.host);
        const HostResult result = module->OpenFile(fileHandle, record);
        if (result == HostResult::Ok) record.importer = module.release();
        return result;
    }

    // An object made for the purpose is kept whatever it answers.
    static HostResult Inform(const Call& call)
    {
        const auto& file = call.First<const FileAccessRec&>();
        auto& record = call.Second<imFileInfoRec8&>();
        if (record.importer) return static_cast<Module*>(record.importer.Get())->GetFileInfo(file, record);

        auto module = CreateImportModuleInstance(call.host);
        const HostResult result = module->GetFileInfo(file, record);
        record.importer = module.release();
        return result;
    }

    static HostResult Close(Call& call)
    {
        call.object = call.param2;
        const std::unique_ptr<Module> module(static_cast<Module*>(call.object));
        return module ? module->CloseFile() : HostResult::NotHandled;
    }
};
