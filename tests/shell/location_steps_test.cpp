// tests/shell/location_steps_test.cpp: the sibling folders the next and
// previous commands step through (case-insensitive order, the parent past
// either end), and the volume keys' steps.
#include "shell/location_steps.h"
#include "shell/volume_levels.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs te::sibling_folder over real folders in a temporary directory, and te::volume_up and
// te::volume_down over plain numbers. Both tests are tables of a start value and the expected
// result, including starts that are not in the list or between two levels.
TEST(SiblingFolder, StepsInCaseInsensitiveOrderAndWrapsToTheParent)
{
    test_support::temp_folder parent;
    for (const char* name : {"b", "A", "c", ".hidden"})
        std::filesystem::create_directory(parent / name);
    const auto folder = [&](const char* name) { return te::folder_path(parent / name); };
    const te::folder_path up(parent.path());
    // The order is A, b, c. "missing" does not exist but sorts after c, so back gives c and next
    // gives the parent. With hidden folders off, back from A skips .hidden and reaches the parent.
    const struct {
        const char* from;
        bool next;
        std::string to;
    } cases[] = {
        {"A", true, parent / "b"},     {"b", true, parent / "c"},   {"c", true, parent.path()},
        {"c", false, parent / "b"},    {"A", false, parent.path()}, {"missing", false, parent / "c"},
        {"missing", true, parent.path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::sibling_folder(folder(c.from), c.next, false).str(), c.to) << c.from << (c.next ? " next" : " back");
    EXPECT_EQ(te::sibling_folder(folder("A"), false, true), folder(".hidden")) << "hidden folders when asked";
}

TEST(VolumeLevels, KeysStepThroughTheLevels)
{
    // A value between levels goes to the nearest level in the asked direction: 700 gives 777 or
    // 666. Values outside the range are brought back into it, so 1200 gives 1000 or 999 and -5
    // gives 0 both ways.
    const struct {
        int from;
        int up;
        int down;
    } cases[] = {
        {0, 666, 0}, {1, 666, 0}, {666, 777, 0}, {700, 777, 666}, {999, 1000, 888}, {1000, 1000, 999},
        {1200, 1000, 999}, {-5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(te::volume_up(c.from), c.up) << c.from;
        EXPECT_EQ(te::volume_down(c.from), c.down) << c.from;
    }
}

}  // namespace
