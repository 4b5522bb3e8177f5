// Adjust date and time: the shift that keeps the gaps between files, dates
// the Created property cannot hold, the Created property and modification
// time written into scratch files, and the local clock times the dates are
// kept in (a zone with daylight saving set through TZ).
#include "browsing/browsing_fixture.h"
#include "commands/adjust_date_command.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/read_back.h"
#include "commands/recorded_run.h"
#include "file_commands_fixture.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "platform/date_locale.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "render/command_ids.h"
#include "support/jpeg_bytes.h"
#include "support/exiftool.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/choices.h"

#include <QDateEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace adjust_date_test {

using commands_test::recorded_run;

// Dates count in units of 100 nanoseconds, 10'000'000 to a second, so an hour is 36'000'000'000.
// The type is signed because shifts may go backwards.
constexpr std::int64_t hour = 3600LL * 10'000'000;
constexpr std::int64_t day = 24 * hour;

// A date from local clock parts, with no zone applied. The parts must form a valid date, since the
// result is dereferenced unchecked.
te::date_t at(int year, int month, int day_of_month, int hour_of_day, int minute = 0, int second = 0)
{
    te::civil_time t;
    t.year = year;
    t.month = month;
    t.day = day_of_month;
    t.hour = hour_of_day;
    t.minute = minute;
    t.second = second;
    return *te::date_t::from_civil(t);
}

// Central European time with its summer time, without the zone database.
class central_european_time {
public:
    central_european_time()
    {
        // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs
        // from the last Sunday of March to the last Sunday of October. The C library takes up the
        // new value at tzset, so that call has to follow the change.
        m_env.set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        ::tzset();
    }
    ~central_european_time() { ::tzset(); }

private:
    test_support::scoped_env m_env;
};

// The Created property the program reads from `path` (a sidecar: its XMP).
te::date_t created_of(const std::string& path)
{
    // A file without the property yields the default date, which then fails the comparison with
    // the expected one.
    return commands_test::read_back(path).get_date(prop::created, te::date_t());
}

// The modification time of `path` as a FILETIME (UTC).
te::date_t modified_of(const std::string& path)
{
    // A failed stat is reported without ending the test. The zeroed struct keeps the value
    // returned after that defined.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return te::date_t::from_posix(info.st_mtim);
}

// The offset comes from the date being converted, not from today's: noon in July is 10:00 UTC and
// noon in January 11:00 UTC, whatever the season in which the test runs.
TEST(LocalTime, ConvertsByTheRuleOfTheDateItself)
{
    const central_european_time zone;
    EXPECT_EQ(platform::local_to_utc(at(2021, 7, 4, 12).value()), at(2021, 7, 4, 10).value()) << "summer: two hours ahead";
    EXPECT_EQ(platform::local_to_utc(at(2021, 1, 4, 12).value()), at(2021, 1, 4, 11).value()) << "winter: one hour ahead";
    EXPECT_EQ(platform::utc_to_local(at(2021, 7, 4, 10).value()), at(2021, 7, 4, 12).value());
    EXPECT_EQ(platform::utc_to_local(at(2021, 1, 4, 11).value()), at(2021, 1, 4, 12).value());
    // The base date is a whole second, so the remainder after dividing by 10'000'000 is exactly
    // the added fraction. Zone offsets must leave it alone.
    const te::date_t with_fraction(at(2021, 7, 4, 12).value() + 1234567);
    EXPECT_EQ(platform::local_to_utc(with_fraction.value()) % 10'000'000, 1234567u) << "below a second kept";
    // Zero stands for no date and must stay zero; taking an hour from it would turn it into a
    // bogus date.
    EXPECT_EQ(platform::local_to_utc(0), 0u);
}

// The result is empty when the shifted date cannot be stored. The two limits named below lie 2^31
// seconds either side of 2000-01-01. From May 2020, 60 x 365 days reach 2080 and -100 x 365 days
// reach 1920, so both are refused. The third offset lands one unit below zero, and the last
// exactly on the start of 2000.
TEST(AdjustShift, RefusesDatesTheCreatedPropertyCannotHold)
{
    const te::date_t start = at(2020, 5, 1, 8);
    EXPECT_EQ(te::shifted_date(start, day), at(2020, 5, 2, 8));
    EXPECT_EQ(te::shifted_date(start, -day), at(2020, 4, 30, 8));
    const struct {
        std::int64_t offset;
        const char* why;
    } refused[] = {
        {60LL * 365 * day, "beyond 2068-01-19"},
        {-100LL * 365 * day, "before 1931-12-13"},
        {-static_cast<std::int64_t>(start.value()) - 1, "before year 1601"},
        {static_cast<std::int64_t>(te::date_t::epoch_2000_seconds * 10'000'000) - static_cast<std::int64_t>(start.value()),
         "2000-01-01 00:00:00 reads as no date"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(te::shifted_date(start, c.offset)) << c.why;
}

TEST(AdjustRun, KeepsTheGapsForwardAndBackAndSetsTheFileTimes)
{
    const central_european_time zone;
    test_support::temp_folder dir;
    std::ofstream(dir / "a.nef") << "raw";
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/camera.jpg", dir / "b.jpg");
    const te::date_t first = at(2021, 7, 4, 10, 20);
    // b.jpg is one hour behind a.nef, a gap that has to survive each shift.
    const std::vector<te::dated_file> files{{te::file_path(dir / "a.nef"), first},
                                            {te::file_path(dir / "b.jpg"), te::date_t(first.value() + hour)}};

    // Both shifts count from `first`, as the dates come from `files` and not from what the
    // previous pass wrote. The second pass thus starts at 2021-07-01 10:20, not three days before
    // the result of the first.
    for (const std::int64_t shift : {day, -3 * day}) {
        SCOPED_TRACE(shift);
        // A negative shift wraps when made unsigned, and the unsigned addition wraps back to the
        // right date.
        const te::date_t start(first.value() + static_cast<std::uint64_t>(shift));
        recorded_run run;
        te::adjust_file_dates(files, first, start, {}, run, run);
        EXPECT_EQ(run.processed, (std::vector<std::string>{"a.nef", "b.jpg"}));
        EXPECT_EQ(run.completions, 1);
        // The RAW file's Created property goes into a.xmp beside it, while the modification time
        // is set on a.nef itself.
        EXPECT_EQ(created_of(dir / "a.xmp"), start);
        EXPECT_EQ(created_of(dir / "b.jpg"), te::date_t(start.value() + hour)) << "still one hour after the first";
        // Created holds local clock time and the file system UTC, so 10:20 in July becomes a file
        // time of 08:20.
        EXPECT_EQ(modified_of(dir / "a.nef").value(), platform::local_to_utc(start.value()))
            << "the file time is the UTC moment";
        EXPECT_EQ(modified_of(dir / "b.jpg").value(), platform::local_to_utc(start.value() + hour));
    }
}

// The value exiftool reads for `tag` (such as "EXIF:DateTimeOriginal") in
// `path`, as "YYYY:MM:DD hh:mm:ss"; empty when the file lacks it.
std::string exiftool_value(const std::string& path, const std::string& tag)
{
    // -s3 prints the bare value without the tag's name, and -d gives it the same format as
    // exif_text, so that the two can be compared as text.
    const auto out = test_support::exiftool({"-s3", "-d", "%Y:%m:%d %H:%M:%S", "-" + tag, path});
    std::string text = out.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// "YYYY:MM:DD hh:mm:ss" of `date`, as exiftool prints dates.
std::string exif_text(te::date_t date)
{
    const auto civil = date.to_civil();
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", civil->year, civil->month, civil->day,
                  civil->hour, civil->minute, civil->second);
    return text;
}

TEST(AdjustRun, EveryDateOfTheFileMovesAlsoIntoTheFuture)
{
    test_support::temp_folder dir;
    const char* const names[] = {"camera.jpg", "camera.png", "video.mp4", "camera.tif", "camera.dng"};
    // Taken this very second, an hour apart: one day on lies after today.
    const te::date_t now(platform::utc_to_local(te::date_t::now().value()) / 10'000'000 * 10'000'000);
    std::vector<te::dated_file> files;
    // File i is dated i hours after `now`, so the order of `names` fixes the `after` values below:
    // camera.png 1, video.mp4 2, camera.tif 3, camera.dng 4.
    for (std::uint64_t i = 0; i < std::size(names); ++i) {
        std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/" + names[i], dir / names[i]);
        files.push_back({te::file_path(dir / names[i]), te::date_t(now.value() + i * hour)});
    }
    const te::date_t start(now.value() + day);
    recorded_run run;
    te::adjust_file_dates(files, now, start, {}, run, run);
    EXPECT_EQ(run.processed, std::vector<std::string>(std::begin(names), std::end(names)));
    EXPECT_TRUE(run.failed.empty());

    // `after` is the file's distance from the new start, which the shift must keep.
    struct written { const char* file; const char* tag; std::uint64_t after; };
    // A video's own dates (the movie's, each track's and each track's
    // media's creation time) are what players and file managers show.
    std::vector<written> dates = {{"camera.png", "XMP:CreateDate", hour}, {"video.mp4", "XMP:CreateDate", 2 * hour},
                                  {"video.mp4", "QuickTime:CreateDate", 2 * hour},
                                  {"video.mp4", "Track1:TrackCreateDate", 2 * hour},
                                  {"video.mp4", "Track1:MediaCreateDate", 2 * hour},
                                  {"video.mp4", "Track2:TrackCreateDate", 2 * hour},
                                  {"video.mp4", "Track2:MediaCreateDate", 2 * hour}};
    using file_after = std::pair<const char*, std::uint64_t>;
    // These three formats carry the date in both XMP and EXIF. Each of their five tags is checked,
    // so that one left at the old date shows up.
    for (const auto& [name, after] : {file_after{"camera.jpg", 0}, file_after{"camera.tif", 3 * hour},
                                      file_after{"camera.dng", 4 * hour}})
        for (const char* tag : {"XMP:CreateDate", "XMP-exif:DateTimeOriginal", "EXIF:DateTimeOriginal",
                                "EXIF:CreateDate", "EXIF:ModifyDate"})
            dates.push_back({name, tag, after});
    for (const written& w : dates) {
        SCOPED_TRACE(std::string(w.file) + " " + w.tag);
        EXPECT_EQ(exiftool_value(dir / w.file, w.tag), exif_text(te::date_t(start.value() + w.after)));
    }
}

TEST(AdjustRun, AFileWithoutCreatedStartsFromItsModificationTime)
{
    const central_european_time zone;
    test_support::temp_folder dir;
    test_support::write_bytes(dir / "plain.jpg", test_support::jpeg_bytes(16, 12));
    const te::date_t modified = at(2019, 7, 14, 6, 30);  // UTC
    // The time is set before the item is listed, so that the item picks it up.
    ASSERT_TRUE(platform::set_file_time(dir / "plain.jpg", static_cast<std::int64_t>(modified.value())).ok());
    const auto item = file_commands_test::listed_file_item(dir / "plain.jpg");
    // The fallback is tested only if the item really has no Created property, so the test stops
    // here otherwise.
    ASSERT_TRUE(item->properties.is_null(prop::created));
    EXPECT_EQ(te::adjusted_date_of(*item), at(2019, 7, 14, 8, 30)) << "the UTC file time as a local clock time";

    te::item_set selected;
    selected.files = {item};
    const te::date_range range = te::adjusted_date_range(selected);
    // With one file selected, the earliest and the latest date are the same.
    EXPECT_EQ(range.first, range.last);
    recorded_run run;
    // Two hours on from 08:30 local is 10:30 local, which is what Created must hold. As a file
    // time that is 08:30 UTC: it equals the old local time in figures only.
    te::adjust_file_dates(te::dated_files(selected), range.first, te::date_t(range.first.value() + 2 * hour), {}, run,
                          run);
    EXPECT_EQ(run.processed.size(), 1u);
    EXPECT_EQ(created_of(dir / "plain.jpg"), at(2019, 7, 14, 10, 30)) << "a Created property written";
    EXPECT_EQ(modified_of(dir / "plain.jpg"), at(2019, 7, 14, 8, 30));
}

// Files an earlier shift put after today show their date in the dialog and
// its picker, so that the user can move them back.
TEST(AdjustDialog, ShowsADateAfterTodayToMoveItBackFrom)
{
    test_support::temp_folder dir;
    browsing_test::browsing world;
    test_support::write_bytes(dir / "shifted.jpg", test_support::jpeg_bytes(16, 12));
    const auto item = file_commands_test::listed_file_item(dir / "shifted.jpg");
    const te::date_t today(platform::utc_to_local(te::date_t::now().value()));
    auto tomorrow = te::date_t(today.value() + day).to_civil();
    ASSERT_TRUE(tomorrow);
    // Ten o'clock tomorrow is later than now at whatever hour the test runs. Clearing the smaller
    // parts gives a round time to compare.
    tomorrow->hour = 10;
    tomorrow->minute = tomorrow->second = tomorrow->millisecond = 0;
    const te::date_t created = *te::date_t::from_civil(*tomorrow);
    // Only the item in memory gets this date; the file keeps its own time of today. A dialog that
    // read the file's time would therefore show another day.
    item->properties.set_date(prop::created, created);
    EXPECT_EQ(te::adjusted_date_of(*item), created) << "not the file's own time";

    file_commands_test::show_and_select(world, {}, {item}, {0});
    QDate picked;
    // Runs in place of the dialog's modal loop: it notes the date in the picker, then cancels, so
    // no shift is started. Without a date control `picked` stays an invalid date and the last
    // check fails.
    file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
        for (const auto& control : popup.host().controls())
            if (auto date = std::dynamic_pointer_cast<ui::Date>(control))
                picked = date->date_window()->date();
        return ui::id_cancel;
    });
    {
        // The scripted loop must be in place before the command opens its dialog, which would
        // otherwise wait for a user.
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_command(te::command_id::adjust_date, 'I')->invoke(world.state);
    }
    ASSERT_EQ(loop.shown.size(), 1u);
    // The expected text is built with the user's own locale, so the test does not depend on one
    // date format.
    const platform::date_locale& locale = platform::date_locale::user();
    const std::string day_and_time = locale.short_date(*tomorrow) + " " + locale.time_of_day(*tomorrow);
    // One selected file is both the first and the last, so the same day and time must appear
    // twice.
    EXPECT_NE(loop.shown[0].find("Starting " + day_and_time), std::string::npos) << loop.shown[0];
    EXPECT_NE(loop.shown[0].find("Ending " + day_and_time), std::string::npos) << loop.shown[0];
    EXPECT_EQ(picked, QDate(tomorrow->year, tomorrow->month, tomorrow->day));
}

TEST(AdjustRun, AShiftBeyondTheCreatedRangeFailsThatFileAndLeavesItAlone)
{
    test_support::temp_folder dir;
    test_support::write_bytes(dir / "a.jpg", test_support::jpeg_bytes(16, 12));
    test_support::write_bytes(dir / "b.jpg", test_support::jpeg_bytes(16, 12));
    // The bytes and the time are taken before the run, to show later that the refused file was not
    // touched.
    const std::string before = test_support::read_bytes(dir / "b.jpg");
    const te::date_t b_time = modified_of(dir / "b.jpg");
    // Ten years on takes a.jpg from 2001 to 2011, but b.jpg from 2060
    // beyond 2068.
    const std::vector<te::dated_file> files{{te::file_path(dir / "b.jpg"), at(2060, 1, 1, 0)},
                                            {te::file_path(dir / "a.jpg"), at(2001, 1, 1, 0)}};
    recorded_run run;
    // The shift is the distance between the two dates, 3652 days. It is added to b.jpg's own date
    // too, which takes it from 2060 to the end of 2069.
    te::adjust_file_dates(files, at(2001, 1, 1, 0), at(2011, 1, 1, 0), {}, run, run);
    EXPECT_EQ(run.failed, (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(run.processed, (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(test_support::read_bytes(dir / "b.jpg"), before);
    EXPECT_EQ(modified_of(dir / "b.jpg"), b_time);
}

TEST(AdjustRun, CancelStopsAfterTheFileInProgress)
{
    test_support::temp_folder dir;
    std::vector<te::dated_file> files;
    for (const char* name : {"a.nef", "b.nef", "c.nef"}) {
        std::ofstream(dir / name) << "raw";
        files.push_back({te::file_path(dir / name), at(2020, 1, 1, 12)});
    }
    recorded_run run;
    // The cancel takes effect once one file is done: a.nef is complete with its sidecar, and b.nef
    // is not begun.
    run.cancel_after = 1;
    te::adjust_file_dates(files, at(2020, 1, 1, 12), at(2020, 1, 2, 12), {}, run, run);
    EXPECT_EQ(run.processed, (std::vector<std::string>{"a.nef"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "a.xmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.xmp"));
}

}  // namespace adjust_date_test
