#include "data/buildinfo.h"

#include "velquor_build.h"

std::string VelquorVersion()
{
    return VELQUOR_VERSION;
}

std::string VelquorBuildDate()
{
    return VELQUOR_BUILD_DATE;
}

std::string VersionText(const std::string& program)
{
    return program + " " + VelquorVersion() + " (built " + VelquorBuildDate() + ")";
}

std::string AboutVersionLine()
{
    // year-month-day turned into the day with two digits, the month without a leading zero
    const std::string d = VelquorBuildDate();
    if (d.size() != 10)
        return "Version " + VelquorVersion();
    const std::string month = d[5] == '0' ? d.substr(6, 1) : d.substr(5, 2);
    return "Version " + VelquorVersion() + "  " + d.substr(8, 2) + "." + month + "." + d.substr(0, 4);
}
