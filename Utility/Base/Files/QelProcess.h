// Starting other programs, and what there is to know about this one.
#pragma once

#include "CQelString.h"

#include <Windows/Shell.h>

#include <memory>

class CQelPipe;

// With `outputPipe`, the child's output and errors arrive through the pipe, its input comes from it, and the
// call never waits. True when the program started; its exit code is not collected.
bool RunProcess(const CQelString& program, const CQelString& arguments, const CQelString& workingFolder,
                bool minimised, std::unique_ptr<CQelPipe>* outputPipe, bool wait);

// Of the host's executable. The folder ends with a backslash, and the name has no extension.
const CQelString& GetApplicationFolder();
const CQelString& GetApplicationName();

CQelString GetWorkingFolder();
CQelString GetEnvironmentText(const CQelString& name); // empty when it isn't set
CQelString GetLastErrorText();
// `iconIndex` is left alone when the system has no icon for the folder.
CQelString GetShellFolder(Windows::ShellFolder folder, int32_t* iconIndex = nullptr);
