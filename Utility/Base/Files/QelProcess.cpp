#include "QelProcess.h"

#include "CQelPipe.h"
#include "QelPaths.h"

#include <Windows/Processes.h>
#include <Windows/SystemInfo.h>

#include <cstdlib>

namespace {

CQelString QuotedProgram(const CQelString& program)
{
    const bool hasBlank = program.Find(' ') != CQelString::kNotFound;
    const bool isQuoted = program.EndsWith("\"") && (!hasBlank || program.StartsWith("\""));
    return isQuoted ? program : "\"" + program + "\"";
}

// Gives the child its ends of two new pipes, and answers a pipe object over ours.
std::unique_ptr<CQelPipe> ConnectPipes(Windows::ProcessOptions& child)
{
    auto fromChild = Windows::Pipe::Create();
    auto toChild = Windows::Pipe::Create();
    if (!fromChild || !toChild) return nullptr;
    child.output = std::move(fromChild->writeEnd);
    child.input = std::move(toChild->readEnd);
    return std::make_unique<CQelPipe>(std::move(fromChild->readEnd), std::move(toChild->writeEnd), true);
}

CQelString GetExecutablePath()
{
    return CQelString::FromUTF16(Windows::ExecutablePath());
}

} // namespace

bool RunProcess(const CQelString& program, const CQelString& arguments, const CQelString& workingFolder,
                bool minimised, std::unique_ptr<CQelPipe>* outputPipe, bool wait)
{
    const auto commandLine = (QuotedProgram(program) + " " + arguments).ToExactUTF16();
    const auto folder = workingFolder.ToExactUTF16();
    if (!commandLine || !folder) return false;
    Windows::ProcessOptions options{
        .commandLine = *commandLine, .workingFolder = *folder, .minimised = minimised};
    std::unique_ptr<CQelPipe> pipe = outputPipe ? ConnectPipes(options) : nullptr;
    if (outputPipe && !pipe) return false;

    std::optional<Windows::Process> process = Windows::Process::Start(options);
    if (!process) return false;
    if (outputPipe)
        *outputPipe = std::move(pipe);
    else if (wait)
        process->Wait();
    return true;
}

const CQelString& GetApplicationFolder()
{
    static const CQelString kFolder = GetFolderOfPath(GetExecutablePath());
    return kFolder;
}

const CQelString& GetApplicationName()
{
    static const CQelString kName = SplitPath(GetExecutablePath()).name;
    return kName;
}

CQelString GetWorkingFolder()
{
    return CQelString::FromUTF16(Windows::WorkingFolder());
}

CQelString GetEnvironmentText(const CQelString& name)
{
    const char* value = std::getenv(name.GetText());
    return value ? value : "";
}

CQelString GetLastErrorText()
{
    return CQelString::FromUTF16(Windows::LastErrorText());
}

CQelString GetShellFolder(Windows::ShellFolder folder, int32_t* iconIndex)
{
    if (iconIndex) *iconIndex = Windows::ShellFolderIcon(folder).value_or(*iconIndex);
    return CQelString::FromUTF16(Windows::ShellFolderPath(folder));
}
