#pragma once
// What this build is: the project's version and the day it was built.
#include <string>

// "1.1.0"
std::string VelquorVersion();
// The build day as year-month-day: "2025-03-14".
std::string VelquorBuildDate();
// The line --version prints: "velquor 1.1.0 (built 2025-03-14)".
std::string VersionText(const std::string& program);
// The about window's version line, in the form it always had: "Version 1.1.0  14.3.2025".
std::string AboutVersionLine();
