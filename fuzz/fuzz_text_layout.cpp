// Fuzz target: texts from files (names, captions, tags) decoded into code
// points, measured and broken into lines. Arbitrary bytes and widths must
// never crash, read past an end or make a span outside the text.
#include "render/code_points.h"
#include "render/text_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Advances that vary with the character, 0 for some, like a real font.
class varied_advances final : public ui::advance_source_i {
public:
    int advance(char32_t c) const override { return static_cast<int>(c % 13); }
    int line_height() const override { return 12; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int width = data[0] * 4 - 100;  // negative widths too
    const int alignment = data[1] % 7;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::u32string units = ui::decode_code_points(text);

    static ui::font_metrics metrics(std::make_unique<varied_advances>());
    std::vector<int> advances;
    (void)ui::text_advances(metrics, units, width, advances);
    (void)ui::text_advances(metrics, units, 1'000'000, advances);
    const auto spans = ui::break_lines(units, advances, width);
    if (spans.size() > static_cast<std::size_t>(ui::max_lines))
        std::abort();
    for (const auto& span : spans)
        if (span.start < 0 || span.end > static_cast<int>(units.size()) || span.start > span.end)
            std::abort();
    (void)ui::layout_text(metrics, units, alignment, width);
    return 0;
}
