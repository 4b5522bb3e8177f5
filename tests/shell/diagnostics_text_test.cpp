// The logo's diagnostics tooltip: its lines in order, "Items saved:" only
// once something was saved, "Heap Memory:" only when it was read.
#include "shell/diagnostics_text.h"

#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "media/surface.h"
#include "support/versions.h"
#include "ui/ui_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace diagnostics_text_test {

// The texts of the entries, in order.
std::vector<std::string> texts_of(const ui::ui_elements& elements)
{
    std::vector<std::string> out;
    // Entries whose view is not a text view, such as the picture, are skipped, so an index into
    // the result counts texts and not entries.
    for (const ui::ui_element& entry : elements.entries)
        if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(entry.view.get()))
            out.push_back(text->text());
    return out;
}

// The texts are the program's name at index 0, then pairs of a line's name and its value. Names
// therefore stand at odd indices and values at even ones.
TEST(DiagnosticsText, LinesInOrderWithoutItemsSavedAtZero)
{
    te::diagnostics_figures figures;
    figures.build_date = "Dec 15 2026";
    figures.heap_memory = 1536;
    figures.items_refreshed = 7;
    figures.exceptions = 2;
    figures.cached_items = 40;
    figures.indexed_folders = 3;
    figures.running_jobs = 1;
    ui::ui_elements out;
    // An entry left from earlier use: texts[0] can only be the program's name if diagnostics_text
    // clears the list before it fills it.
    out.add_text("stale", 0, 0, 0);
    te::diagnostics_text(out, figures, pix::surface{});
    const std::vector<std::string> texts = texts_of(out);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Tessavorin");
    EXPECT_EQ(texts[1], "Build:");
    EXPECT_EQ(texts[2], test_support::current_version() + " (Dec 15 2026)");
    const std::vector<std::string> names = {"Build:", "Platform:", "Heap Memory:", "Static Memory:",
                                            "Items refreshed:", "Exceptions:", "Cached items:",
                                            "Indexed folders:", "Cache size:", "Running jobs:"};
    std::vector<std::string> seen;
    // Name k, counted from 0, is at 1 + 2k and its value at 2 + 2k. "Items refreshed:" is k = 4,
    // so its value is texts[10]; "Cached items:" is k = 6, so texts[14]. A line added before them
    // shifts both numbers.
    for (std::size_t i = 1; i < texts.size(); i += 2)
        seen.push_back(texts[i]);
    EXPECT_EQ(seen, names);
    EXPECT_EQ(texts[10], "7");   // items refreshed
    EXPECT_EQ(texts[14], "40");  // cached items

    figures.items_saved = 5;
    // An empty optional means the figure was not read, which drops the line instead of showing a
    // zero. The same list is filled again, so the first call's heap line must go too.
    figures.heap_memory.reset();
    te::diagnostics_text(out, figures, pix::surface{});
    const std::vector<std::string> later = texts_of(out);
    EXPECT_EQ(std::count(later.begin(), later.end(), "Heap Memory:"), 0);
    const auto saved = std::find(later.begin(), later.end(), "Items saved:");
    // Stops the test here when the line is missing, since the next two checks read past the found
    // position.
    ASSERT_NE(saved, later.end());
    EXPECT_EQ(*(saved + 1), "5");
    EXPECT_EQ(*(saved + 2), "Running jobs:");
}

// The program's picture opens the balloon, centred on the line of its name
// and never scaled down.
TEST(DiagnosticsText, StartsWithTheProgramsPicture)
{
    const pix::surface& picture = te::diagnostics_picture();
    ASSERT_TRUE(picture.is_valid()) << "the picture is built into the program";
    EXPECT_GE(picture.width, 32);
    EXPECT_GE(picture.height, 32);
    ui::ui_elements out;
    te::diagnostics_text(out, te::diagnostics_figures{}, picture);
    ASSERT_GE(out.entries.size(), 2u);
    EXPECT_NE(dynamic_cast<const ui::ui_element_surface_view*>(out.entries[0].view.get()), nullptr);
    EXPECT_EQ(out.entries[0].flags, ui::centre_line);
    ASSERT_EQ(texts_of(out).front(), "Tessavorin");
    const ui::measure_context context;
    // Offers a width of 300 and no limit on height; the result must be the picture's own size, not
    // one fitted to the offer.
    const pix::sizei size = out.entries[0].view->measure(out.entries[0], context, 300, std::numeric_limits<int>::max());
    EXPECT_EQ(size.cx, picture.width) << "shown at its own size";
    EXPECT_EQ(size.cy, picture.height);
}

TEST(DiagnosticsText, GatheredFromTheRunAndTheIndex)
{
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    // The index is built on the context, so the context is declared first and destroyed last.
    te::item_index_state index(context);
    context.jobs.items_saved = 4;
    context.jobs.cache_size = 8192;
    const te::diagnostics_figures figures = te::gather_diagnostics(context, index);
    EXPECT_EQ(figures.items_saved, 4);
    EXPECT_EQ(figures.cache_size, 8192);
    // Nothing was put into the new index, so its count is zero, while the two figures above come
    // from the context's jobs.
    EXPECT_EQ(figures.cached_items, 0u);
    EXPECT_FALSE(figures.build_date.empty());
    EXPECT_TRUE(figures.heap_memory.has_value()) << "/proc/self/statm is readable here";
}

}  // namespace diagnostics_text_test
