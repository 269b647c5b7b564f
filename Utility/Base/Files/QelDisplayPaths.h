// Paths as the user sees them, with a localised label in place of the desktop or the documents folder.
#pragma once

#include "CQelString.h"

// Each replaces only the start of the path, and only a whole name. A leading "~" also means home.
void DisplayPathToDesktop(CQelString& path);
void DisplayPathToHome(CQelString& path);
void DesktopToDisplayPath(CQelString& path);
void HomeToDisplayPath(CQelString& path);

// A folder inside the project path, which is the desktop until one is set, is written from "." on.
void SplitDesktopRelativePath(const CQelString& path, CQelString& folder, CQelString& name);
