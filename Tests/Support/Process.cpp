/*
 * Starts a program with an empty input and its two output streams sent to files in a scratch
 * folder, waits for it to end, then reads the files back. Files don't fill up as pipes do, so the
 * program can't block on its output while nobody reads.
 */
#include "Process.h"

#include "Files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

ProcessResult RunProcess(const std::vector<std::string>& command)
{
    const ScratchFolder folder;
    const auto output = folder / "output";
    const auto errors = folder / "errors";

    std::vector<char*> arguments;
    for (const std::string& word : command)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT, S_IRWXU);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT, S_IRWXU);
    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn call returns its error and doesn't set errno.
    if (error != 0) throw std::system_error(error, std::generic_category(), command[0]);

    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    constexpr uint64_t kKibibyte = 1024;
    // Exit status 3 gives 3, and SIGKILL gives -9. Linux counts ru_maxrss in kibibytes.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), ReadText(output), ReadText(errors),
            usage.ru_maxrss * kKibibyte};
}

} // namespace Testing
