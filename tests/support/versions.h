// tests/support/versions.h: versions named relative to the one the build
// gives the program (foundation/program_version.h), so that the tests of the
// version check, the update service and the about page read the same after
// every version bump. Pure functions.
#pragma once

#include "foundation/program_version.h"

#include <string>
#include <utility>

namespace test_support {

// The running program's version, "major.minor".
inline std::string current_version()
{
    return te::program_version;
}

// The running version's major and minor numbers.
inline std::pair<int, int> current_version_numbers()
{
    const std::string text = te::program_version;
    const std::size_t dot = text.find('.');
    return {std::stoi(text.substr(0, dot)), std::stoi(text.substr(dot + 1))};
}

// "major.(minor + steps)": a later release of the same major version.
inline std::string newer_minor_version(int steps = 1)
{
    const auto [major, minor] = current_version_numbers();
    return std::to_string(major) + "." + std::to_string(minor + steps);
}

// "(major + steps).minor": a release of a later major version.
inline std::string newer_major_version(int steps = 1, int minor = 0)
{
    return std::to_string(current_version_numbers().first + steps) + "." + std::to_string(minor);
}

}  // namespace test_support
