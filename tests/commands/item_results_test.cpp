// The closing texts of runs over items, byte for byte, and a run's life
// from the worker's reports to the pop-up.
#include "browsing/browsing_fixture.h"
#include "commands/item_results.h"
#include "commands/results_display.h"

namespace {

struct summary_case {
    const char* name;
    // The initialisers below fill the tally by position: total, processed, existing, read-only,
    // names of failed files, message, cancelled.
    te::results_tally tally;
    // Holding nothing means that no closing text is expected, which is not the same as an empty
    // text.
    std::optional<std::string> text;
};

// Records what the run shows; a modal round runs the posted tasks, then
// ends as a button press would.
class recording_display final : public te::results_display_i {
public:
    // Only a reference is kept, so the async object has to outlive the display.
    explicit recording_display(browsing_test::staged_async& async) : m_async(async) {}
    void show_progress(std::string_view text, int number, int count) override
    {
        // Text and position go into one string, such as "a.jpg|0/2", so a single comparison checks
        // both.
        shown.push_back(std::string(text) + "|" + std::to_string(number) + "/" + std::to_string(count));
    }
    void show_bar(int per_mille) override { bars.push_back(per_mille); }
    void set_button_text(std::string_view text) override { button = text; }
    void close() override { closed = true; }
    void run_modal_round() override { m_async.run_ui(); }

    std::vector<std::string> shown;
    std::vector<int> bars;
    std::string button;
    bool closed = false;

private:
    browsing_test::staged_async& m_async;
};

// A count of 2 gives "f0.jpg" and "f1.jpg"; a count of 0 gives an empty list.
std::vector<std::string> names(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back("f" + std::to_string(i) + ".jpg");
    return out;
}

}  // namespace

TEST(ResultsSummary, ClosingTextsByteForByte)
{
    // The cases pin where the text changes: a total of 0 is silent until there is a message, a
    // message brings a text even when every item was processed, and seven failed names are listed
    // while eight are left out. Paragraphs are parted by an empty line with CRLF ends.
    const summary_case cases[] = {
        {"all processed closes by itself", {5, 5, 0, 0, {}, "", false}, std::nullopt},
        {"total 0 closes by itself", {0, 0, 0, 0, {}, "", false}, std::nullopt},
        {"3 of 5 with 2 existing", {5, 3, 2, 0, {}, "", false}, "3 of 5 items were processed, ignored 2 existing."},
        {"read-only and a failure with a system text",
         {4, 1, 0, 2, {"d.jpg"}, "Permission denied", false},
         "Permission denied\r\n\r\n1 of 4 items were processed, 2 readonly.\r\n\r\nFailed files: d.jpg"},
        {"seven failures are listed", {7, 0, 0, 0, names(7), "", false},
         "0 of 7 items were processed.\r\n\r\nFailed files: f0.jpg, f1.jpg, f2.jpg, f3.jpg, f4.jpg, f5.jpg, f6.jpg"},
        {"eight failures list no names", {8, 0, 0, 0, names(8), "", false}, "0 of 8 items were processed."},
        {"cancelled", {10, 2, 0, 0, {}, "", true}, "cancel was pressed after 2 of 10 items where processed."},
        {"message alone with total 0", {0, 0, 0, 0, {}, "Nothing to import", false}, "Nothing to import"},
        {"all processed with a message", {2, 2, 0, 0, {}, "Done", false}, "Done\r\n\r\n2 of 2 items were processed."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::closing_text(c.tally), c.text) << c.name;
}

TEST(ResultsSummary, BarAndDisplayText)
{
    // The result is rounded to the nearest: 1000 / 3 is 333.3 and gives 333, 2000 / 3 is 666.7 and
    // gives 667.
    EXPECT_EQ(te::per_mille(1, 3), 333);
    EXPECT_EQ(te::per_mille(2, 3), 667);
    // With a total of 0 there is no ratio to show, and -1 stands for that.
    EXPECT_EQ(te::per_mille(5, 0), -1);
    // The product 2,000,000,000 * 1000 does not fit into 32 bits, so it has to be formed in a
    // wider type.
    EXPECT_EQ(te::per_mille(2'000'000'000, 2'000'000'000), 1000);
    // The closing text has CRLF line ends and the display gets plain LF, which is why the tests
    // below expect "\n\n" in what was shown.
    EXPECT_EQ(te::display_text("a\r\n\r\nb"), "a\n\nb");
}

class ItemResults : public testing::Test {
protected:
    // Members are built in the order of declaration, and the display takes a reference to this
    // one, so it must stay first.
    browsing_test::staged_async async;
    recording_display display{async};
};

// The number shown with an item is how many were done before it started: 0 of 2 for the first, 1
// of 2 for the second.
TEST_F(ItemResults, AllProcessedClosesAndLaterTasksDoNothing)
{
    auto results = te::item_results::make(async, display, 2);
    EXPECT_EQ(display.button, "&Cancel");
    for (const char* name : {"a.jpg", "b.jpg"}) {
        results->start_item(name);
        results->record(name, te::item_outcome::processed);
    }
    results->complete();
    results->wait_until_complete();
    EXPECT_TRUE(display.closed);
    EXPECT_EQ(display.shown, (std::vector<std::string>{"a.jpg|0/2", "b.jpg|1/2"}));
    // A report after the end must not reach the pop-up. The extra round gives a wrongly posted
    // task its chance to run, so the unchanged count of 2 proves something.
    results->message("late");
    display.run_modal_round();
    EXPECT_EQ(display.shown.size(), 2u);
}

// A failure with a system text ends the run as a cancel does, yet the closing text has the usual
// count line and not the one for a pressed cancel.
TEST_F(ItemResults, SystemTextOfFailureIsKeptStopsRunAndLeadsSummary)
{
    auto results = te::item_results::make(async, display, 3);
    results->record("a.jpg", te::item_outcome::processed);
    EXPECT_FALSE(results->is_cancelled());
    results->record_failure("b.jpg", "No space left on device");
    // The second failure adds its name to the list, but its text does not replace the first one.
    results->record_failure("c.jpg", "Later text");
    EXPECT_TRUE(results->is_cancelled());
    EXPECT_TRUE(results->has_failures());
    // An empty message leaves the kept failure text in place.
    results->complete_with_message("");
    results->wait_until_complete();
    EXPECT_FALSE(display.closed);
    EXPECT_EQ(display.button, "&Close");
    // The closing text is shown with number and count both 0, hence the "|0/0" at its end.
    EXPECT_EQ(display.shown.back(),
              "No space left on device\n\n1 of 3 items were processed.\n\nFailed files: b.jpg, c.jpg|0/0");
}

TEST_F(ItemResults, CancelIsSeenByWorkerAndReported)
{
    auto results = te::item_results::make(async, display, 10);
    results->record("a", te::item_outcome::processed);
    results->record("b", te::item_outcome::processed);
    // The token is taken before the cancel, as a worker already waiting would hold it, and must
    // still see the stop.
    const std::stop_token waits = results->cancel_token();
    EXPECT_FALSE(waits.stop_requested());
    results->cancel();
    EXPECT_TRUE(results->is_cancelled());
    EXPECT_TRUE(waits.stop_requested()) << "a worker waiting on a server ends its wait";
    results->complete();
    results->wait_until_complete();
    EXPECT_EQ(display.shown.back(), "cancel was pressed after 2 of 10 items where processed.|0/0");
}

// The second 1 of 2 gives the same 500 per mille and is not sent again; 3 of 0 has no ratio and
// sends -1.
TEST_F(ItemResults, BarSkipsRepeatsAndTotalZeroGivesNoPosition)
{
    auto results = te::item_results::make(async, display, 1);
    results->progress(1, 2);
    results->progress(1, 2);
    results->progress(3, 0);
    // This run is never completed, so the round that delivers the bar positions is started by
    // hand.
    display.run_modal_round();
    EXPECT_EQ(display.bars, (std::vector<int>{500, -1}));
}

// The item started last and not yet recorded, b.jpg, is the one that counts as failed, and the
// exception's text becomes the message of the run.
TEST_F(ItemResults, ThrowingWorkerStillCompletesItsRun)
{
    auto results = te::item_results::make(async, display, 2);
    te::run_item_worker(results, [](te::item_results& run) {
        run.start_item("a.jpg");
        run.record("a.jpg", te::item_outcome::processed);
        run.start_item("b.jpg");
        throw std::runtime_error("decoder failed");
    });
    // Checked before the wait: were the run left unfinished by the exception, the wait below could
    // have no end.
    EXPECT_TRUE(results->finished());
    results->wait_until_complete();
    EXPECT_EQ(results->tally().failed, std::vector<std::string>{"b.jpg"});
    EXPECT_EQ(display.shown.back(), "decoder failed\n\n1 of 2 items were processed.\n\nFailed files: b.jpg|0/0");
}

// The run is made with a total of 0, as when the count is not known yet, and the closing text uses
// the total set later.
TEST_F(ItemResults, SetTotalChangesTheCountLine)
{
    auto results = te::item_results::make(async, display, 0);
    results->set_total(3);
    results->record("a", te::item_outcome::processed);
    results->complete();
    results->wait_until_complete();
    EXPECT_EQ(display.shown.back(), "1 of 3 items were processed.|0/0");
}
