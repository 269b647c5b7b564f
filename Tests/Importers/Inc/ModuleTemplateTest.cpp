/*
 * Checks what the module template does around an importer's handlers: when it makes and destroys
 * the object, what it leaves in the host's record, and how exceptions become results. Send stores
 * a behaviour and calls ImportEntry, and Probe's handlers then run that behaviour. The behaviour
 * and the count of living objects are static, so a test has to close what it opened for the next
 * one's counts to hold. The asynchronous entry is tested by itself, with an importer whose methods
 * throw.
 */
#include "AsyncImporter.h"
#include "CapturedDiagnostics.h"
#include "VmxImportModule.h"

#include <gmock/gmock.h>

namespace {

using enum HostResult;

// Every handler does whatever the test has put into sBehaviour.
class Probe : public VmxImportModule<Probe> {
public:
    static inline int sAlive = 0;
    static inline std::function<HostResult()> sBehaviour;

    Probe() { ++sAlive; }
    ~Probe() override { --sAlive; }

    static std::span<const SelectorRow> Selectors()
    {
        // The returned span only points at the rows, so they must be static to outlive the call.
        static constexpr SelectorRow kRows[] = {{Selector::Quiet, OnObject<&Probe::CloseFile>}};
        return kRows;
    }

    HostResult OpenFile(uint64_t&, const FileOpenRec&) { return sBehaviour(); }
    HostResult GetFileInfo(const FileAccessRec&, imFileInfoRec8&) { return sBehaviour(); }
    HostResult CloseFile() { return sBehaviour(); }
};

HostResult Send(Selector selector, void* first, void* second, const std::function<HostResult()>& behaviour)
{
    Probe::sBehaviour = behaviour;
    return Probe::ImportEntry(static_cast<int32_t>(selector), nullptr, first, second);
}

HostResult Send(Selector selector, void* first, void* second, HostResult answer = Ok)
{
    return Send(selector, first, second, [answer] { return answer; });
}

TEST(ModuleTemplate, KeepsAnObjectMadeForAnOpenOnlyWhenItOpens)
{
    uint64_t handle = 0;
    FileOpenRec record;
    // The object made for this open is destroyed again when the handler fails, and the record gets
    // no pointer to it.
    EXPECT_EQ(Send(Selector::OpenFile, &handle, &record, BadFile), BadFile);
    EXPECT_TRUE(!record.importer && Probe::sAlive == 0);

    EXPECT_EQ(Send(Selector::OpenFile, &handle, &record), Ok);
    // The record already has an object from the open before, so this failure doesn't destroy it.
    EXPECT_EQ(Send(Selector::OpenFile, &handle, &record, BadFile), BadFile);
    EXPECT_TRUE(record.importer && Probe::sAlive == 1);

    // Closing destroys the object even when the handler reports a failure, and that result still
    // reaches the host.
    EXPECT_EQ(Send(Selector::CloseFile, nullptr, record.importer, ReadFailed), ReadFailed);
    EXPECT_EQ(Probe::sAlive, 0);
    // The behaviour would answer Ok, so NotHandled shows that no handler runs without an object.
    EXPECT_EQ(Send(Selector::CloseFile, nullptr, nullptr), NotHandled);
}

TEST(ModuleTemplate, KeepsAnObjectMadeForInformationWhateverItAnswers)
{
    FileAccessRec file;
    for (const Selector selector : {Selector::GetFileInfo, Selector::CreateImporter}) {
        imFileInfoRec8 info;
        // The second call finds the object in the same record and uses it again, so one is alive
        // afterwards and not two.
        for (int call = 0; call < 2; ++call)
            EXPECT_EQ(Send(selector, &file, &info, NotHandled), NotHandled);
        EXPECT_EQ(Probe::sAlive, 1);
        // Without this, the next selector would start with an object still alive and the count
        // would be 2.
        Send(Selector::CloseFile, nullptr, info.importer);
    }
}

TEST(ModuleTemplate, AnswersAndReportsExceptionsAndLeavesNoObjectBehind)
{
    const std::tuple<std::function<HostResult()>, HostResult, std::string> cases[] = {
        {[]() -> HostResult { throw std::bad_alloc(); }, OutOfMemory,
         "0x0 Threw a bad_alloc during  selector:"},
        {[]() -> HostResult { throw std::runtime_error("oh"); }, OtherError, ". what() returned oh"},
        {[]() -> HostResult { throw 1; }, OtherError, "Threw an unknown EXCEPTION during  selector:"}};
    for (const auto& [behaviour, answer, words] : cases) {
        const Testing::CapturedDiagnostics captured;
        // The records are new for each case, so a pointer found in them below could only come from
        // these two calls.
        FileOpenRec open;
        imFileInfoRec8 info;
        uint64_t handle = 0;
        EXPECT_EQ(Send(Selector::OpenFile, &handle, &open, behaviour), answer);
        EXPECT_EQ(Send(Selector::GetFileInfo, &open.file, &info, behaviour), answer);
        EXPECT_TRUE(!open.importer && !info.importer && Probe::sAlive == 0);

        using testing::HasSubstr;
        // Exactly two reports, in the order of the calls: selector 39 for the open, then 81 for
        // the information.
        EXPECT_THAT(captured.Assertions(),
                    testing::ElementsAre(AllOf(HasSubstr(words), HasSubstr("selector:39")),
                                         HasSubstr("selector:81")));
    }
}

struct ThrowingAsyncImporter : Importer::AsyncImporter {
    HostResult InitiateAsyncIO(const imSourceVideoRec&) override { throw std::bad_alloc(); }
    HostResult StopAsyncIO() override { throw 1; }
};

TEST(AsyncEntry, LetsNoExceptionOutAndIgnoresCallsWithoutAnObject)
{
    const Testing::CapturedDiagnostics captured;
    Importer::AsyncImporter* object = new ThrowingAsyncImporter;
    AsyncRequestRec record{.asyncImporter = object};
    AsyncRequestRec empty;
    AsyncEntryFunction* entry = Importer::GetAsyncImporterEntry();

    // Selector 0 takes a record that holds the object, but selector 2 takes the object itself.
    EXPECT_EQ(entry(0, &record), OutOfMemory);
    EXPECT_EQ(entry(2, object), OtherError);
    EXPECT_EQ(captured.Assertions().size(), 2U);
    for (const int32_t selector : {1, 5, 6, 7})
        EXPECT_EQ(entry(selector, &record), Unsupported);
    // The object's InitiateAsyncIO would give OutOfMemory, so Ok shows that it wasn't reached: the
    // selector is out of range, or the record is empty or null.
    for (const HostResult answer :
         {entry(8, &record), entry(-1, &record), entry(0, &empty), entry(0, nullptr)})
        EXPECT_EQ(answer, Ok);
    // This has to come last, as the test has no delete of its own and gives the object up here.
    EXPECT_EQ(entry(4, object), Ok);
}

} // namespace
