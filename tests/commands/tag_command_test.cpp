// The tag command: how typed text reads as tags to add and remove, the
// word lists the dialog offers, and the run that writes the tags into
// scratch copies of a JPEG, an MP4 and a file that keeps its tags in a
// sidecar, read back through the program's own readers.
#include "browsing/browsing_fixture.h"
#include "catalogue/item_index_state.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "file_commands_fixture.h"
#include "render/command_ids.h"
#include "commands/read_back.h"
#include "commands/recorded_run.h"
#include "commands/tag_command.h"
#include "commands/tag_words.h"
#include "foundation/status.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "support/temp_folder.h"
#include "ui/control_host.h"
#include "ui/modal_loop.h"
#include "ui/spell_check.h"
#include "ui/spell_edit.h"
#include "ui/text_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// The Tag values of `set`, in its order.
strings tags_of(const prop::set& set)
{
    // Copies each tag into a std::string: comparing raw pointers would compare addresses, and
    // read_tags below passes a temporary set that is gone once it returns.
    strings out;
    for (const char* tag : set.strings_of(prop::tag))
        out.emplace_back(tag);
    return out;
}

// The tags the program reads from `path` (a sidecar: the XMP in it).
strings read_tags(const std::string& path)
{
    return tags_of(commands_test::read_back(path));
}

TEST(TagText, ReadsTagsToAddAndRemove)
{
    // The place of the minus decides how a quoted tag reads. Inside the quotes it marks the whole
    // run for removal; before them the opening quote stays in the tag and the closing one is
    // dropped. A lone minus leaves an empty tag once it is stripped. Paris and paris stay two tags
    // here, though the word lists below join such variants.
    const struct {
        const char* name;
        const char* text;
        strings add;
        strings remove;
    } cases[] = {
        {"Blanks", "Australia holiday camping", {"Australia", "holiday", "camping"}, {}},
        {"QuotedRunIsOneTag", "\"national park\"", {"national park"}, {}},
        {"Minus", "-removeme", {}, {"removeme"}},
        {"CommaAndSemicolon", "sea,sand;sun", {"sea", "sand", "sun"}, {}},
        {"MixedAsInTheDialog", "holiday -old \"national park\"", {"holiday", "national park"}, {"old"}},
        {"MinusInsideQuotes", "\"-national park\"", {}, {"national park"}},
        {"MinusBeforeQuoteKeepsTheOpeningQuote", "-\"national park\"", {}, {"\"national park"}},
        {"LoneMinusIsTheEmptyTag", "-", {}, {""}},
        {"CaseKept", "Paris paris", {"Paris", "paris"}, {}},
        {"Empty", "  \t", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const te::tag_words words = te::parse_tag_text(c.text);
        EXPECT_EQ(words.add, c.add);
        EXPECT_EQ(words.remove, c.remove);
    }
}

// The inserted word holds a blank, so the field puts it in quotes with the minus inside, after a
// blank that parts it from "holiday". With the minus outside the quotes the parser would keep a
// stray quote, and the removal would name another tag.
TEST(TagText, AClickedRemovableTagParsesBackToItsRemoval)
{
    te::spell_checker spelling;
    ui::control_host host;
    std::string typed = "holiday";
    auto field = std::make_shared<ui::MultiLineEdit>(host, spelling, typed, 80, false);
    host.show_controls({field}, 400);
    field->window()->moveCursor(QTextCursor::End);  // the shown text comes selected; the caret after it
    field->insert_word("-national park");  // what a click on "national park" among the removable tags inserts
    EXPECT_EQ(typed, "holiday \"-national park\"");
    const te::tag_words words = te::parse_tag_text(typed);
    EXPECT_EQ(words.add, strings{"holiday"});
    EXPECT_EQ(words.remove, strings{"national park"});
}

TEST(TagOffers, CommonTagsRankRecentFirstAndNeverOfferFavourites)
{
    str::string_pool& pool = str::string_pool::instance();
    // Family has the highest count of the named tags and the empty tag beats them all, so a list
    // built on counts alone would offer both.
    const std::unordered_map<str::cached, int> indexed{
        {pool.intern("beach"), 500}, {pool.intern("Beach"), 20}, {pool.intern("family"), 900},
        {pool.intern("rare"), 1},    {pool.intern(""), 7000}};
    te::recent_state<std::string> recent;
    for (const char* tag : {"rare", "Family", "newtag"})
        recent.append(tag);
    // The favourite FAMILY rules out both the indexed "family" and the recent "Family", since
    // letter case is ignored. "newtag" is not in the index, so it can only come from the recent
    // tags. The result is in alphabetical order.
    strings common = te::common_tags(indexed, recent, {"FAMILY", "todo"});
    // Which spelling of beach is offered is not fixed here, so all are lowered before the
    // comparison. The unsigned char parameter keeps tolower within the range it is defined for.
    for (std::string& tag : common)
        std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(common, (strings{"beach", "newtag", "rare"}))
        << "a favourite is left out even when it is recent; case variants are one tag; no empty tag";
}

TEST(TagOffers, TheTop32ByCountInCaseInsensitiveOrder)
{
    te::recent_weights counts;
    str::string_pool& pool = str::string_pool::instance();
    // 40 tags: "t00".."t39" counted 0..39, every other one in capitals.
    for (int i = 0; i < 40; ++i) {
        std::string tag = (i % 2 ? "T" : "t") + std::string(i < 10 ? "0" : "") + std::to_string(i);
        counts[pool.intern(tag).c_str()] = i;
    }
    const strings top = te::top_tags(counts);
    ASSERT_EQ(top.size(), te::offered_tags);
    // Of the counts 0 to 39 the top 32 are 8 to 39, so "t08" is the lowest to stay. The list is
    // ordered by name, and with two-digit names that agrees with the counts.
    EXPECT_EQ(top.front(), "t08") << "the eight least counted are cut";
    EXPECT_EQ(top[1], "T09");
    EXPECT_EQ(top.back(), "T39");
    // Plain byte order would put all the capitals first, T09 before t08, so the order is checked
    // with str::icmp.
    EXPECT_TRUE(std::is_sorted(top.begin(), top.end(),
                               [](const std::string& a, const std::string& b) { return str::icmp(a.c_str(), b.c_str()) < 0; }));
}

TEST(TagOffers, ListsOfTheDialogOverTheIndexAndTheSelection)
{
    browsing_test::browsing world;
    auto a = browsing_test::make_file("a.jpg");
    auto b = browsing_test::make_file("b.jpg");
    const auto tag = [](const char* text) {
        return prop::key_val::of_text(prop::tag, str::string_pool::instance().intern(text));
    };
    prop::set tagged;
    tagged.insert(tag("sea"));
    tagged.insert(tag("national park"));
    a->set_properties(tagged);
    prop::set sea;
    sea.insert(tag("Sea"));
    b->set_properties(sea);
    te::item_set selected;
    selected.files = {a, b};

    const te::tag_offers offers = te::offered_tag_words(world.index, {}, "family, \"road trip\";todo", selected);
    EXPECT_EQ(offers.favourites, (strings{"family", "road trip", "todo"}));
    EXPECT_TRUE(offers.common.empty()) << "an empty index and no recent tags offer nothing";
    EXPECT_EQ(offers.removable, (strings{"national park", "sea"})) << "both files' sea counted as one";

    // Indexed files: the index's own tag counts make the common tags.
    std::vector<te::stored_row> rows;
    const char* const indexed_tags[] = {"sea", "sea", "boat", "family", "family", "family"};
    for (int i = 0; i < 6; ++i) {
        prop::set set;
        set.insert(tag(indexed_tags[i]));
        // Each row gets a name of its own, i0.jpg to i5.jpg, so the rows stand for six different
        // files.
        const te::item_row_key key{str::string_pool::instance().intern("i" + std::to_string(i) + ".jpg"), 1000, i};
        rows.push_back({key, std::move(set), {}});
    }
    world.index.install_loaded_rows(std::move(rows), {});
    // The index holds family three times, sea twice and boat once. Family is a favourite and drops
    // out despite its count, and the other two come in alphabetical order, not by count.
    EXPECT_EQ(te::offered_tag_words(world.index, {}, "family", selected).common, (strings{"boat", "sea"}));
}

TEST(TagRun, AddsAndRemovesTagsInJpegMp4AndSidecarCopies)
{
    test_support::temp_folder dir;
    const std::string fixtures = std::string(TSV_FIXTURES_DIR) + "/writes/";
    std::filesystem::copy_file(fixtures + "photo.jpg", dir / "photo.jpg");
    std::filesystem::copy_file(fixtures + "video.mp4", dir / "video.mp4");
    std::ofstream(dir / "shot.nef") << "raw bytes";
    const std::vector<te::file_path> files{te::file_path(dir / "photo.jpg"), te::file_path(dir / "video.mp4"),
                                           te::file_path(dir / "shot.nef")};

    // The copied files may hold tags of their own. These are read before the run so that the check
    // can tell kept tags from added ones.
    std::vector<strings> before;
    for (const std::string& path : {dir / "photo.jpg", dir / "video.mp4"})
        before.push_back(read_tags(path));
    before.emplace_back();  // the sidecar does not exist yet

    commands_test::recorded_run first;
    te::tag_files(files, te::parse_tag_text("holiday old \"national park\""), {}, first, first);
    EXPECT_EQ(first.processed, (strings{"photo.jpg", "video.mp4", "shot.nef"}));
    commands_test::recorded_run second;
    // The files already hold "old" from the first run, so this removes a tag the program itself
    // wrote, in all three kinds of file, while adding another.
    te::tag_files(files, te::parse_tag_text("camping -old"), {}, second, second);
    EXPECT_EQ(second.processed.size(), 3u);
    EXPECT_EQ(second.completions, 1);

    const std::string written[] = {dir / "photo.jpg", dir / "video.mp4", dir / "shot.xmp"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(written[i]);
        strings expected = before[i];
        for (const char* tag : {"camping", "holiday", "national park"})
            expected.emplace_back(tag);
        // Both sides are sorted because the order of the written tags is not part of the check.
        std::sort(expected.begin(), expected.end());
        strings tags = read_tags(written[i]);
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, expected) << "old was added, then removed; the file's own tags stay";
    }
}

TEST(TagRun, ATagHeldInTheSidecarBesideAJpegIsRemovedThere)
{
    test_support::temp_folder dir;
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/photo.jpg", dir / "side.jpg");
    std::ofstream(dir / "side.xmp")
        << "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag>"
           "<rdf:li>sidecartag</rdf:li><rdf:li>kept</rdf:li></rdf:Bag></dc:subject></rdf:Description>"
           "</rdf:RDF></x:xmpmeta>";
    // Checks the starting state: without it the removal below could pass merely because the tag
    // was never read. The XMP lists sidecartag first, so the reader does not return the tags in
    // document order.
    ASSERT_EQ(read_tags(dir / "side.xmp"), (strings{"kept", "sidecartag"}));

    commands_test::recorded_run run;
    te::tag_files({te::file_path(dir / "side.jpg")}, te::parse_tag_text("-sidecartag added"), {}, run, run);
    EXPECT_EQ(run.processed, strings{"side.jpg"});
    strings sidecar = read_tags(dir / "side.xmp");
    std::sort(sidecar.begin(), sidecar.end());
    EXPECT_EQ(sidecar, (strings{"added", "kept"})) << "the sidecar's tag is removed where it lives";
    // The JPEG may have tags of its own, so only the presence of "added" and the absence of
    // "sidecartag" are checked, not the whole list.
    const strings own = read_tags(dir / "side.jpg");
    EXPECT_NE(std::find(own.begin(), own.end(), "added"), own.end());
    EXPECT_EQ(std::find(own.begin(), own.end(), "sidecartag"), own.end());
}

TEST(TagRun, AnEmptyTextStillVisitsEveryFileWithEmptyEdits)
{
    EXPECT_TRUE(te::tag_edits(te::parse_tag_text("")).is_empty());
    test_support::temp_folder dir;
    std::ofstream(dir / "a.nef") << "raw";
    std::ofstream(dir / "b.nef") << "raw";
    commands_test::recorded_run run;
    te::tag_files({te::file_path(dir / "a.nef"), te::file_path(dir / "b.nef")}, te::parse_tag_text(""), {}, run, run);
    EXPECT_EQ(run.processed, (strings{"a.nef", "b.nef"}));
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(run.completions, 1);
}

}  // namespace

namespace tag_dialog_test {

// A world with the file a.nef of `dir` shown and selected, the last run's
// tag text `last` in the settings.
void tag_dialog_world(browsing_test::browsing& world, const test_support::temp_folder& dir, const std::string& last)
{
    std::ofstream(dir / "a.nef") << "raw";
    file_commands_test::show_and_select(world, {}, {file_commands_test::listed_file_item(dir / "a.nef")}, {0});
    // The dialog opens with the tag text from the settings, so this has to be set before the
    // command is invoked.
    world.options.change_texts([&](te::settings::texts& t) { t.tags = last; });
}

// Finds the field by its object name. The result is null when a pop-up has no such field, so
// callers test it before use.
ui::spell_edit* tag_field(ui::messge_popup& popup)
{
    return popup.findChild<ui::spell_edit*>(QStringLiteral("TSVR_SPELLEDIT"));
}

TEST(TagDialog, OpensWithTheLastTextSelectedSoWhatIsTypedTakesItsPlace)
{
    test_support::temp_folder dir;
    browsing_test::browsing world;
    tag_dialog_world(world, dir, "\xC3\x86r\xC3\xB8 trip\"");  // "Ærø trip" and a quote left open
    int runs = 0;
    // One command enters this loop more than once: first for the dialog, where the text is typed,
    // then while the files are tagged, when the queued work has to be run here.
    file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
        if (++runs > 1) {
            world.async.run_all();
            return 0;
        }
        ui::spell_edit* field = tag_field(popup);
        EXPECT_NE(field, nullptr);
        // A failed EXPECT does not stop the lambda, and ASSERT cannot be used where a value is
        // returned, so this return guards against the null field.
        if (!field)
            return ui::id_cancel;
        EXPECT_EQ(field->textCursor().selectedText().toStdString(), "\xC3\x86r\xC3\xB8 trip\"");
        // The insertion replaces the selection. Were the old text not selected, its open quote
        // would stay in the field and OK would be refused.
        field->insertPlainText(QStringLiteral("holiday"));  // as the keyboard or a paste puts it
        return ui::id_ok;
    });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_command(te::command_id::tag, 'I')->invoke(world.state);
    }
    EXPECT_EQ(read_tags(dir / "a.xmp"), (strings{"holiday"}));
    EXPECT_EQ(world.options.texts_snapshot().tags, "holiday");
}

TEST(TagDialog, AQuoteLeftOpenIsShownInTheDialogAndNothingIsWritten)
{
    // Both kinds of quote open a run, and one in the middle of a word counts too. In the last case
    // the single quote opens the run, so the double quotes inside it are plain text and the run
    // stays open.
    EXPECT_EQ(te::tag_text_error("holiday \"national park\" 'x y'"), "");
    EXPECT_NE(te::tag_text_error("trip\"holiday"), "");
    EXPECT_NE(te::tag_text_error("'one \"two\""), "") << "only the same quote closes a run";

    test_support::temp_folder dir;
    browsing_test::browsing world;
    tag_dialog_world(world, dir, "");
    int runs = 0;
    file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
        ++runs;
        ui::spell_edit* field = tag_field(popup);
        EXPECT_NE(field, nullptr);
        // The first showing types an open quote and answers OK. The dialog then enters the loop
        // again with the text still in its field, and the second showing cancels it.
        if (runs == 1 && field) {
            field->insertPlainText(QStringLiteral("\"national park"));
            return ui::id_ok;
        }
        if (runs == 2 && field) {
            EXPECT_EQ(field->toPlainText().toStdString(), "\"national park") << "what was typed stays";
            return ui::id_cancel;
        }
        return 0;
    });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_command(te::command_id::tag, 'I')->invoke(world.state);
    }
    // The first showing must be free of the message and the second must hold it, so the message
    // comes from pressing OK and not from opening the dialog.
    ASSERT_EQ(loop.shown.size(), 2u) << "the dialog stays after OK";
    EXPECT_EQ(loop.shown[0].find("is not closed"), std::string::npos);
    EXPECT_NE(loop.shown[1].find("is not closed"), std::string::npos) << loop.shown[1];
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xmp")) << "no tag written";
}

}  // namespace tag_dialog_test
