/*
 * Starts child processes and moves bytes through pipes. Pipe::Create makes two connected ends, and
 * Process::Start puts those named in its options in place of the child's standard streams.
 * Descriptors made here are close-on-exec, so the child gets only the redirected copies. Each
 * child must be reaped once: by Wait, or through gUnwatchedChildren when its Process is destroyed
 * without waiting.
 */
#include <Windows/Processes.h>

#include "CommandLine.h"
#include "FileDescriptor.h"
#include "LastError.h"
#include "PosixPath.h"

#include <zebcore/Strings.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Windows {
namespace {

constexpr int kNoProcess = 0;
// Duplicates of the standard streams are numbered from here up, so they can't land on 0, 1 or 2
// even if one of those is closed.
constexpr int kFirstFreeDescriptor = STDERR_FILENO + 1;

// Swallows the signal that writing to a closed pipe raises, on this thread alone: what the rest of the
// process does with that signal is not ours to change.
class BrokenPipeShield {
public:
    BrokenPipeShield()
    {
        sigemptyset(&mBrokenPipe);
        sigaddset(&mBrokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &mBrokenPipe, &mPreviousMask);
    }

    ~BrokenPipeShield()
    {
        const timespec noWait{};
        // A pending signal has to be taken before the old mask returns, or unblocking would
        // deliver it. The zero timeout makes this return at once when there is none.
        sigtimedwait(&mBrokenPipe, nullptr, &noWait);
        pthread_sigmask(SIG_SETMASK, &mPreviousMask, nullptr);
    }

private:
    sigset_t mBrokenPipe;
    sigset_t mPreviousMask;
};

// Children that nobody waits for would stay in the process table; each new one clears out those that ended.
class UnwatchedChildren {
public:
    void Add(pid_t child)
    {
        const std::lock_guard lock(mMutex);
        mChildren.push_back(child);
        // waitpid answers 0 only for a child that is still running. An ended child gives its id
        // and an unknown one gives -1, and both are dropped.
        std::erase_if(mChildren, [](pid_t id) { return waitpid(id, nullptr, WNOHANG) != 0; });
    }

private:
    std::mutex mMutex;
    std::vector<pid_t> mChildren;
};

UnwatchedChildren gUnwatchedChildren;

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&mActions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&mActions); }

    void Redirect(int from, int to) { posix_spawn_file_actions_adddup2(&mActions, from, to); }
    void EnterFolder(const std::string& path)
    {
        posix_spawn_file_actions_addchdir_np(&mActions, path.c_str());
    }

    std::optional<pid_t> Spawn(std::vector<std::string> words) const
    {
        // The additional element stays null and ends the argument list. The pointers lead into
        // words, which is held by value until the spawn has returned.
        std::vector<char*> arguments(words.size() + 1);
        std::ranges::transform(words, arguments.begin(), [](std::string& word) { return word.data(); });
        pid_t child = kNoProcess;
        // posix_spawnp returns its error number instead of setting errno, hence CheckedCode.
        const int error = posix_spawnp(&child, arguments[0], &mActions, nullptr, arguments.data(), environ);
        return CheckedCode(error) ? std::optional(child) : std::nullopt;
    }

private:
    posix_spawn_file_actions_t mActions;
};

// A bare name is left for the search path. A relative path means the caller's folder, not the child's.
std::string ProgramPathFor(std::u16string_view program)
{
    std::string path = Host::ToPosixPath(program);
    if (path.find('/') == std::string::npos) return path;
    std::error_code error;
    return std::filesystem::absolute(path, error);
}

std::vector<std::string> ArgumentsOf(std::u16string_view commandLine)
{
    std::vector<std::string> arguments;
    // Only the first word is a program path to convert; the others are passed on as UTF-8 with
    // their text unchanged.
    for (const std::u16string& word : SplitCommandLine(commandLine))
        arguments.push_back(arguments.empty() ? ProgramPathFor(word) : zebcore::string::UTF16to8(word));
    return arguments;
}

} // namespace

struct PipeEnd::State {
    Host::FileDescriptor pipe;
    Host::FileDescriptor cancelled;
};

PipeEnd::PipeEnd() = default;
PipeEnd::PipeEnd(PipeEnd&&) noexcept = default;
PipeEnd& PipeEnd::operator=(PipeEnd&&) noexcept = default;
PipeEnd::~PipeEnd() = default;

PipeEnd PipeEnd::Adopt(int descriptor)
{
    State state{Host::FileDescriptor(descriptor), Host::FileDescriptor(eventfd(0, EFD_CLOEXEC))};
    PipeEnd end;
    // An end gets a state only when both descriptors are good, so the other methods need to test
    // nothing but mState.
    if (Checked(state.pipe && state.cancelled)) end.mState = std::make_unique<State>(std::move(state));
    return end;
}

PipeEnd PipeEnd::StandardInput()
{
    return Adopt(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, kFirstFreeDescriptor));
}

PipeEnd PipeEnd::StandardOutput()
{
    return Adopt(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, kFirstFreeDescriptor));
}

std::optional<size_t> PipeEnd::Read(void* buffer, size_t capacity)
{
    if (!mState) return std::nullopt;
    std::array watched{pollfd{mState->cancelled.Get(), POLLIN, 0}, pollfd{mState->pipe.Get(), POLLIN, 0}};
    // Waits without limit until there is data, the other end closes, or CancelReading is called.
    if (!Checked(TEMP_FAILURE_RETRY(poll(watched.data(), watched.size(), -1)) > 0)) return std::nullopt;
    // Cancelling wins over data that is already waiting. The event is never read back, so every
    // later Read on this end is cancelled too.
    if (watched.front().revents != 0) return std::nullopt;
    const ssize_t count = TEMP_FAILURE_RETRY(read(mState->pipe.Get(), buffer, capacity));
    // A count of 0 means that the writers have closed the pipe. It ends reading just as a failure
    // does, but records no error.
    if (!Checked(count >= 0) || count == 0) return std::nullopt;
    return count;
}

void PipeEnd::CancelReading()
{
    if (mState) eventfd_write(mState->cancelled.Get(), 1);
}

bool PipeEnd::Write(const void* data, size_t count)
{
    if (!mState) return false;
    const BrokenPipeShield shield;
    // A pipe may accept only part of the data: if 2 of 5 bytes go in, the loop continues with the
    // other 3.
    for (std::string_view rest(static_cast<const char*>(data), count); !rest.empty();) {
        const ssize_t written = TEMP_FAILURE_RETRY(write(mState->pipe.Get(), rest.data(), rest.size()));
        if (!Checked(written > 0)) return false;
        rest.remove_prefix(written);
    }
    return true;
}

std::optional<Pipe> Pipe::Create()
{
    std::array<int, 2> descriptors{};
    if (!Checked(pipe2(descriptors.data(), O_CLOEXEC) == 0)) return std::nullopt;
    Pipe pipe{PipeEnd::Adopt(descriptors[0]), PipeEnd::Adopt(descriptors[1])};
    if (!pipe.readEnd || !pipe.writeEnd) return std::nullopt;
    return pipe;
}

// The source is left with kNoProcess, so only one object ever reaps the child.
Process::Process(Process&& other) noexcept : mID(std::exchange(other.mID, kNoProcess)) {}

Process::~Process()
{
    // The child is neither stopped nor waited for; it is only handed over for later reaping.
    if (mID != kNoProcess) gUnwatchedChildren.Add(mID);
}

std::optional<Process> Process::Start(const ProcessOptions& options)
{
    std::vector<std::string> arguments = ArgumentsOf(options.commandLine);
    if (arguments.empty()) return std::nullopt;

    SpawnActions actions;
    // The parent's own ends stay open after the start. A reader sees the end of a pipe only when
    // every write end is closed, so the caller has to let go of the one it gave to the child.
    if (options.input) actions.Redirect(options.input.mState->pipe.Get(), STDIN_FILENO);
    if (options.output)
        for (const int stream : {STDOUT_FILENO, STDERR_FILENO})
            actions.Redirect(options.output.mState->pipe.Get(), stream);
    if (!options.workingFolder.empty()) actions.EnterFolder(Host::ToPosixPath(options.workingFolder));

    const std::optional<pid_t> child = actions.Spawn(std::move(arguments));
    if (!child) return std::nullopt;
    return Process(*child);
}

void Process::Wait()
{
    if (mID != kNoProcess) TEMP_FAILURE_RETRY(waitpid(mID, nullptr, 0));
    // Once reaped, the id may be reused by the system, so it is forgotten here. A second Wait
    // returns at once.
    mID = kNoProcess;
}

} // namespace Windows
