// Tests of the daily version check: when it asks the service, what it
// sends, how an answer reaches the settings through the UI queue (the
// offered versions and the user's place), and what is staged for whom.
#include "shell/version_check.h"
#include "support/versions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Records what it is asked and returns one preset answer to both requests, so a test can tell a
// full check from a mere locate by the two counters. While `answer` is unset, both requests come
// back empty.
class fake_service final : public te::update_service_i {
public:
    std::optional<te::version_answer> check(const te::version_report& sent) override
    {
        ++calls;
        report = sent;
        return answer;
    }
    std::optional<te::version_answer> locate() override
    {
        ++locates;
        return answer;
    }
    // Succeeds for whatever version it is given and touches no files; the path is made up from the
    // version. Both vectors grow by one per call, so equal indexes in `staged` and `test_releases`
    // describe the same call.
    platform::result<std::string> stage(const std::string& version, bool test_release) override
    {
        staged.push_back(version);
        test_releases.push_back(test_release);
        return "versions/" + version;
    }
    int calls = 0;
    int locates = 0;
    te::version_report report;
    std::optional<te::version_answer> answer;
    std::vector<std::string> staged;
    std::vector<bool> test_releases;
};

// GoogleTest builds a new fixture for each test, so the settings start at their defaults and the
// queue starts empty. Tests that loop over cases make their own settings, service and queue
// instead, because these would carry state from one case into the next.
class VersionCheck : public testing::Test {
protected:
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings values;
    platform::task_queue ui_queue;
    fake_service service;
};

TEST_F(VersionCheck, AnAnswerClearsWhatWasSentAndReachesTheUserInterfaceQueue)
{
    values.features = 0x11;
    values.instantiations = 4;
    service.answer = te::version_answer{test_support::newer_major_version(1, 1), test_support::newer_major_version(2) + "-test", "Oslo", "Norway", "59.9,10.7"};
    std::optional<te::version_answer> delivered;
    te::check_for_updates(context, values, service, ui_queue, [&](const te::version_answer& a) { delivered = a; });

    // The report has to hold the values from before they are cleared: 0x11 goes out while the
    // settings already read 0 when the call returns. The clearing does not wait for the queue,
    // unlike the storing of the versions.
    ASSERT_EQ(service.calls, 1);
    EXPECT_TRUE(service.report.first);
    EXPECT_EQ(service.report.features, 0x11u);
    EXPECT_EQ(service.report.instantiations, 4);
    EXPECT_FALSE(values.first);
    EXPECT_EQ(values.features, 0u);
    EXPECT_FALSE(delivered) << "only the user-interface queue delivers";
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::current_version());
    ui_queue.run();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->city, "Oslo");
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::newer_major_version(1, 1));
    EXPECT_EQ(values.texts_snapshot().available_test_version, test_support::newer_major_version(2) + "-test");
}

TEST_F(VersionCheck, BitsRecordedDuringTheCheckStayForTheNextOne)
{
    // Changes the settings from inside check(), which is after the report was filled and before
    // the sent values are cleared. With 0x11 sent and 0x400 recorded in between, removing just the
    // sent bits leaves 0x400; setting the field to zero would lose it.
    struct recording_service final : te::update_service_i {
        te::settings* values = nullptr;
        std::optional<te::version_answer> check(const te::version_report&) override
        {
            values->record_features(0x400);  // another thread uses a feature meanwhile
            return te::version_answer{};
        }
    } during;
    // Must be set before the call, since check() uses the pointer without testing it.
    during.values = &values;
    values.features = 0x11;
    te::check_for_updates(context, values, during, ui_queue, {});
    EXPECT_EQ(values.features, 0x400u) << "only the bits sent are cleared";
}

TEST_F(VersionCheck, NoAnswerOrNoCheckLeavesEverything)
{
    values.features = 0x11;
    te::null_update_service none;
    te::check_for_updates(context, values, none, ui_queue, {});
    // Without an answer the report counts as not delivered, so both values have to stay for a
    // later check to send.
    EXPECT_TRUE(values.first);
    EXPECT_EQ(values.features, 0x11u);
    EXPECT_FALSE(ui_queue.wake_event().try_wait());

    // An answer is ready, so the zero calls below come from the switches and not from a service
    // that has nothing to say.
    service.answer = te::version_answer{};
    // Pointers to members let one body turn off one switch per pass. The settings are new each
    // time, so the other switch keeps its default and each one is shown to be enough to stop the
    // check.
    for (auto off : {&te::settings::check_for_updates, &te::settings::not_run_today}) {
        te::settings s;
        s.*off = false;
        te::check_for_updates(context, s, service, ui_queue, {});
    }
    EXPECT_EQ(service.calls, 0) << "off, or already run today";
    EXPECT_EQ(service.locates, 2) << "both starts still ask where the user is";
}

TEST_F(VersionCheck, ALaterStartOfTheDayOnlyLocatesAndSendsNothing)
{
    values.not_run_today = false;
    values.features = 0x11;
    service.answer = te::version_answer{test_support::newer_major_version(9), test_support::newer_major_version(9, 1), "Oslo", "Norway", "59.9,10.7"};
    // No callback is given, so running the queue below has to store the answer without one.
    te::check_for_updates(context, values, service, ui_queue, {});
    EXPECT_EQ(service.calls, 0);
    EXPECT_EQ(service.locates, 1);
    // Locating takes no report, so nothing was sent and nothing may be cleared.
    EXPECT_TRUE(values.first);
    EXPECT_EQ(values.features, 0x11u);
    EXPECT_TRUE(service.staged.empty());
    ui_queue.run();
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::current_version()) << "the current version stays as stored";
    EXPECT_EQ(values.texts_snapshot().available_test_version, test_support::newer_major_version(9, 1));
}

TEST_F(VersionCheck, ANewerVersionIsStagedOnlyWhenUpdatesInstall)
{
    // A user who is no tester gets the newer current version even where the test release is newer
    // still, and gets nothing if just the test release is newer. A tester whose current version is
    // not newer gets the test release. With installing off nothing is staged, whatever is offered.
    const struct {
        bool install, tester;
        std::string current;
        std::string test;
        std::vector<std::string> staged;
    } cases[] = {
        {true, false, test_support::newer_major_version(), test_support::newer_major_version(2), {test_support::newer_major_version()}},
        {true, false, test_support::current_version(), test_support::newer_major_version(2), {}},
        {true, true, test_support::current_version(), test_support::newer_minor_version(), {test_support::newer_minor_version()}},
        {false, false, test_support::newer_major_version(), test_support::newer_major_version(2), {}},
    };
    for (const auto& c : cases) {
        fake_service checked;
        te::settings s;
        s.install_updates = c.install;
        s.is_tester = c.tester;
        checked.answer = te::version_answer{c.current, c.test, "", "", ""};
        platform::task_queue queue;
        te::check_for_updates(context, s, checked, queue, {});
        // Checked before the queue runs: staging happens within the call, while the versions are
        // stored by the queued task.
        EXPECT_EQ(checked.staged, c.staged) << c.current << " " << c.test;
        queue.run();
        EXPECT_EQ(s.texts_snapshot().available_version, c.current) << "the versions are stored in any case";
    }
}

TEST_F(VersionCheck, TheAnswerPlacesTheUserWhenItsPositionHoldsTwoNumbers)
{
    const te::user_place before;  // central London until an answer says otherwise
    // A comma, a semicolon or plain white space may part the numbers, with white space around
    // them. Anything but exactly two numbers leaves the position alone: "1,2,3" is dropped as a
    // whole, not read as 1 and 2.
    const struct {
        const char* latlon;
        double latitude, longitude;
    } cases[] = {
        {"59.9,10.7", 59.9, 10.7},
        {"59.9 10.7", 59.9, 10.7},
        {" 59.9 ;\t10.7 ", 59.9, 10.7},
        {"59.9", before.latitude, before.longitude},
        {"", before.latitude, before.longitude},
        {"1,2,3", before.latitude, before.longitude},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("latlon \"") + c.latlon + "\"");
        // The first start of the day gets its answer from check() and a later one from locate();
        // the place has to be stored alike on both paths.
        for (const bool first_of_day : {true, false}) {
            te::settings s;
            s.not_run_today = first_of_day;
            fake_service answering;
            answering.answer = te::version_answer{test_support::current_version(), test_support::current_version(), "Oslo", "NO", c.latlon};
            platform::task_queue queue;
            te::check_for_updates(context, s, answering, queue, {});
            EXPECT_EQ(s.texts_snapshot().place.city, "") << "only the user-interface queue stores the place";
            queue.run();
            const te::user_place place = s.texts_snapshot().place;
            // The names do not depend on the position: for "59.9" the city still becomes Oslo
            // while latitude and longitude stay at their defaults.
            EXPECT_EQ(place.city, "Oslo");
            EXPECT_EQ(place.country, "NO");
            EXPECT_DOUBLE_EQ(place.latitude, c.latitude);
            EXPECT_DOUBLE_EQ(place.longitude, c.longitude);
        }
    }
}

TEST_F(VersionCheck, AnAnswerWithoutAPlaceEmptiesTheCityButKeepsThePosition)
{
    // Starts from a full place, so that the two outcomes differ visibly: empty names overwrite the
    // stored ones, but an empty position does not reset 59.9 and 10.7.
    values.change_texts([](te::settings::texts& t) { t.place = {"Oslo", "NO", 59.9, 10.7}; });
    service.answer = te::version_answer{test_support::current_version(), test_support::current_version(), "", "", ""};
    te::check_for_updates(context, values, service, ui_queue, {});
    ui_queue.run();
    const te::user_place place = values.texts_snapshot().place;
    EXPECT_EQ(place.city, "");
    EXPECT_EQ(place.country, "");
    EXPECT_DOUBLE_EQ(place.latitude, 59.9);
    EXPECT_DOUBLE_EQ(place.longitude, 10.7);
}

TEST_F(VersionCheck, WithTheCheckOffTheStartStillLocatesAndSendsNothing)
{
    // `not_run_today` keeps its default here, so it is this switch alone that turns the check into
    // a locate.
    values.check_for_updates = false;
    values.features = 0x11;
    service.answer = te::version_answer{test_support::newer_major_version(9), test_support::newer_major_version(9, 1), "Oslo", "NO", "59.9,10.7"};
    te::check_for_updates(context, values, service, ui_queue, {});
    EXPECT_EQ(service.calls, 0);
    EXPECT_EQ(service.locates, 1);
    EXPECT_EQ(values.features, 0x11u);
    ui_queue.run();
    EXPECT_EQ(values.texts_snapshot().place.city, "Oslo");
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::current_version()) << "the current version stays as stored";
}

TEST_F(VersionCheck, ATestersLaterStartStagesTheNewerTestRelease)
{
    const struct {
        bool tester;
        std::vector<std::string> staged;
    } cases[] = {{true, {test_support::newer_minor_version()}}, {false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tester ? "tester" : "not a tester");
        te::settings s;
        s.not_run_today = false;
        s.install_updates = true;
        s.is_tester = c.tester;
        fake_service answering;
        // Both versions offered are newer than the running one. A start that only locates passes
        // over the current version, so a tester gets the test release alone, and others get
        // nothing even with installing on.
        answering.answer = te::version_answer{test_support::newer_major_version(9), test_support::newer_minor_version(), "", "", ""};
        platform::task_queue queue;
        te::check_for_updates(context, s, answering, queue, {});
        EXPECT_EQ(answering.locates, 1);
        EXPECT_EQ(answering.staged, c.staged);
        if (c.tester) {
            // Comparing the whole vector also shows that there was exactly one stage() call.
            EXPECT_EQ(answering.test_releases, std::vector<bool>{true}) << "the test release's files";
        }
    }
}

}  // namespace
