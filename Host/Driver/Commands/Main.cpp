// tarquil-host: shows what the importer's selectors answer for a movie.

#include "Commands.h"
#include "DecodeFailures.h"
#include "Heap.h"
#include "HostConfiguration.h"
#include "HostDiagnostics.h"
#include "HostFrameCache.h"
#include "HostReports.h"
#include "HostSuites.h"
#include "Refusals.h"

#include <zebcore/Debug.h>
#include <zebcore/Strings.h>

#include <CLI/CLI.hpp>

#include <charconv>

namespace Driver {

namespace {

// Scripts can tell a movie that is left to the host, 3, from one that failed, 1.
enum ExitStatus { kDone = 0, kFailed = 1, kBadUsage = 2, kLeftToHost = 3 };

constexpr char kProgramName[] = "tarquil-host";
constexpr size_t kMegabyte = 1 << 20;
// Far beyond any recording, and far enough from the type's limits that sums of them fit.
constexpr int64_t kMostSampleFrames = int64_t{1} << 48;

using Command = std::function<void(const Client::Clip&)>;

// Names and messages may hold anything, yet stay one line.
void PrintLine(std::string text)
{
    // The byte is taken as unsigned because iscntrl is undefined for negative values, which bytes
    // of UTF-8 beyond ASCII would be where char is signed.
    std::ranges::replace_if(text, [](unsigned char byte) { return std::iscntrl(byte); }, ' ');
    std::cerr << std::string(kProgramName) + ": " + text + "\n";
}

// Splits at the first equals sign, so "A=b=c" gives "A" and "b=c", and "A=" gives an empty value.
// A missing name is refused.
std::pair<std::string, std::string> SplitAssignment(const std::string& text)
{
    const size_t mark = text.find('=');
    if (mark == 0 || mark == std::string::npos)
        throw CLI::ValidationError("'" + text + "' is not NAME=VALUE");
    return {text.substr(0, mark), text.substr(mark + 1)};
}

void ApplySetting(const std::string& assignment)
{
    const auto [key, value] = SplitAssignment(assignment);
    zebcore::debug::DebugDatabase::Instance().SetEntry(key, value);
}

void ApplyTrace(const std::string& assignment)
{
    const auto [category, text] = SplitAssignment(assignment);
    int level = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    // The whole value must be a number: "3" passes, but "3x" stops at the x. Reading *end is valid
    // even at the end of the text, where a string keeps its terminating zero.
    if (error != std::errc{} || *end != 0) throw CLI::ValidationError("'" + text + "' is not a level");
    Host::SetTraceLevel(category, level);
}

Client::FrameOrder ParseFrameList(const std::string& list)
{
    if (auto order = Client::FrameOrder::Parse(list)) return std::move(*order);
    throw CLI::ValidationError("'" + list + "' is not a list of frames such as 0-9,20,15");
}

// Shorter codes are padded with spaces, so "ab" becomes "ab" and two spaces. An empty or longer
// one is refused.
HostPixelFormat ParsePixelFormat(std::string code)
{
    if (code.empty() || code.size() > sizeof(HostPixelFormat))
        throw CLI::ValidationError("'" + code + "' is not a four-character code");
    code.resize(sizeof(HostPixelFormat), ' ');
    return zebmediatypes::MakePixelFormat(code[0], code[1], code[2], code[3]);
}

// Turns the arguments into a command that is ready to run. Parsing fills in the options and stores
// the chosen command, which runs only when Run is called with an open clip. The callbacks hold
// this object's address, so it must stay where it was constructed.
class CommandLine {
public:
    CommandLine() : mApp("Imports a movie through the Tarquil module.", kProgramName)
    {
        // Exactly one command must be given, so a successful parse leaves mChosen set.
        mApp.require_subcommand(1);
        Add("info", "Print the movie's streams, timecode and files as JSON",
            [this](const auto& clip) { RunInfo(clip, mFile); });
        Add("describe", "Print the file description", RunDescribe);
        AddFramesOptions(
            Add("frames", "Read frames", [this](const auto& clip) { RunFrames(clip, mFrames); }));
        AddAudioOptions(Add("audio", "Read sound", [this](const auto& clip) { RunAudio(clip, mAudio); }));
        Add("captions", "Print each caption sample as a line of JSON", RunCaptions);
        Add("settings", "Open a RAW clip's source-settings dialog, then print the settings as JSON",
            RunSettings);
    }

    // The exit status when there is no command to run.
    std::optional<ExitStatus> Parse(int count, char** arguments)
    {
        try {
            mApp.parse(count, arguments);
            // CLI::Success derives from CLI::ParseError, so it has to be caught first, or a
            // request for help would count as bad usage. The validation errors thrown by the
            // parsing functions above end up in the second handler.
            return std::nullopt;
        } catch (const CLI::Success& help) {
            mApp.exit(help);
            return kDone;
        } catch (const CLI::ParseError& error) {
            PrintLine(std::string(error.what()) + " (see --help)");
            return kBadUsage;
        }
    }

    // The name must match the one given to Add.
    bool OpensWindow() const { return mApp.got_subcommand("settings"); }
    const std::string& File() const { return mFile; }
    // Call this only after Parse has returned no status. Until then mChosen may be empty, and
    // calling it would throw.
    void Run(const Client::Clip& clip) const { mChosen(clip); }

private:
    // Adds a command with the options that all commands share. The caller may add more to the
    // reference returned, which mApp owns.
    CLI::App& Add(const std::string& name, const std::string& purpose, Command command)
    {
        CLI::App& app = *mApp.add_subcommand(name, purpose);
        // Parsing only notes the command, because the module and the movie aren't open yet.
        app.callback([this, command = std::move(command)] { mChosen = command; });
        app.add_option("FILE", mFile, "The movie")->required();

        // Each use takes one value, so it doesn't swallow the FILE after it, and repeated uses are
        // all applied. They are applied during parsing, and so before the module is loaded.
        const auto addRepeated = [&](const std::string& option, const std::string& help, auto* apply) {
            return app.add_option(option, help)->expected(1)->take_all()->each(apply);
        };
        addRepeated("--set", "Change a debug setting", ApplySetting)->type_name("KEY=VALUE");
        addRepeated("--trace", "Show a category's traces", ApplyTrace)->type_name("CATEGORY=LEVEL");
        app.add_option_function<uint32_t>(
               "--cache-mb", [](uint32_t size) { Host::GetFrameCache().SetBudget(size * kMegabyte); },
               "The size of the frame cache")
            ->default_str(std::to_string(Host::FrameCache::kDefaultBudget / kMegabyte));
        app.add_option_function<std::string>("--cache-dir", Host::SetMediaCacheFolder,
                                             "The media cache (default: under XDG_CACHE_HOME)");
        return app;
    }

    void AddFramesOptions(CLI::App& app)
    {
        // The list is parsed as soon as the option is read, so a malformed one is reported as bad
        // usage and no movie is opened. Without the option the order stays empty, which RunFrames
        // takes as all frames.
        app.add_option_function<std::string>(
            "--frames", [this](const std::string& list) { mFrames.order = ParseFrameList(list); },
            "Which frames, in which order, such as 0-9,20,15 (default: all)");
        app.add_flag("--async", mFrames.async, "Keep requests running ahead");
        app.add_option_function<std::string>(
            "--format", [this](const std::string& code) { mFrames.format = ParsePixelFormat(code); },
            "The pixel format (default: the first offered)");
        app.add_option("--raw", mFrames.rawFile, "Write the frames to this file, top-down and unpadded");
        app.add_option("--png", mFrames.pngFolder, "Write a PNG file of each frame into this folder");
    }

    void AddAudioOptions(CLI::App& app)
    {
        app.add_option("--stream", mAudio.stream, "Which stream (default: all, in step)");
        // A negative start is accepted, down to the same distance from zero as the upper limit.
        app.add_option("--start", mAudio.start, "The first sample frame")
            ->check(CLI::Range(-kMostSampleFrames, kMostSampleFrames).description(""));
        app.add_option("--count", mAudio.count, "How many sample frames (default: to the end)")
            ->check(CLI::Range(int64_t{0}, kMostSampleFrames).description(""));
        app.add_option("--raw", mAudio.rawFile, "Write interleaved 32-bit floats to this file");
        app.add_option("--wav", mAudio.wavFile, "Write a WAV file");
    }

    CLI::App mApp;
    Command mChosen;
    std::string mFile;
    FramesOptions mFrames;
    AudioOptions mAudio;
};

// The module is found from the program's own place, whatever the working directory: a program in
// /opt/host/bin loads /opt/host/lib/Tarquil.so.
std::filesystem::path ModulePath()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib/Tarquil.so";
}

void ShowMessage(const Host::UserMessage& message)
{
    PrintLine(zebcore::string::UTF16to8(message.title.empty() ? message.text
                                                              : message.title + u": " + message.text));
}

// The frame is asked for again synchronously, so only the failure of that is the user's concern.
void TraceDecodeFailure(const Host::DecodeFailure& failure)
{
    constexpr std::string_view kCategory = "DecodeQueue";
    // The text is put together only when someone has asked for this category.
    if (!zebcore::debug::IsTraceEnabled(kCategory, 0)) return;
    const std::string stage = failure.stage == Host::DecodeStage::IO ? "I/O" : "CPU";
    const Client::ImportError error("the " + stage + " stage of a request failed", AsResult(failure.status));
    zebcore::debug::Trace(kCategory, error.what());
}

// Runs the command and turns whatever it throws into one line on standard error and an exit
// status. The listeners are set up first, so that they are there while the module loads and the
// movie opens.
ExitStatus Run(const CommandLine& commandLine)
{
    const auto messages = Host::UserMessages().Listen(ShowMessage);
    const auto failures = Host::DecodeFailures().Listen(TraceDecodeFailure);
    try {
        // Without a display the command can't work, so it fails before the module is loaded.
        if (commandLine.OpensWindow()) RequireDisplay();
        const Client::Module module(ModulePath());
        // The clip is a temporary that is gone at the end of this statement, before the module
        // that it came from.
        commandLine.Run(*OpenMovie(module, commandLine.File()));
        // Output is buffered, so a full disk may show only at this flush. Without it the run would
        // report success for lost results.
        if (!std::cout.flush()) throw std::runtime_error("can't write to standard output");
        return kDone;
    } catch (const std::exception& error) {
        // The text of std::bad_alloc would tell a user little, so it gets words of its own.
        const bool isOutOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
        PrintLine(commandLine.File() + ": " + (isOutOfMemory ? "there is not enough memory" : error.what()));
        return dynamic_cast<const Client::LeftToHost*>(&error) ? kLeftToHost : kFailed;
    }
}

} // namespace

} // namespace Driver

int main(int count, char** arguments)
{
    // This has to come before any thread starts, and the hook below before a movie is opened, or
    // its decoders could start on a cold heap.
    Driver::PutHeapOnHugePages();
    Host::GetConfiguration().beforePictureDecoder = Driver::WarmHeap;
    Driver::CommandLine commandLine;
    if (const auto status = commandLine.Parse(count, arguments)) return *status;
    return Driver::Run(commandLine);
}
