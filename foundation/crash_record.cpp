// foundation/crash_record.cpp: reading a crash record line by line.
#include "foundation/crash_record.h"

#include <algorithm>
#include <charconv>
#include <csignal>

namespace te {
namespace {

// The next line of `text` from `at` (without its line end); moves `at` past
// it.
std::string_view next_line(std::string_view text, std::size_t& at)
{
    const std::size_t end = text.find('\n', at);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(at, stop - at);
    // Without a line end, `at` lands on the text's size, which ends the caller's loop. For
    // "ab\r\ncd" the line is "ab" and `at` becomes 4.
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool take_label(std::string_view& line, std::string_view label)
{
    // substr stops at the line's end, so a line shorter than the label just fails to match. The
    // line is cut only on a match, which lets callers try one label after another.
    if (line.substr(0, label.size()) != label)
        return false;
    line.remove_prefix(label.size());
    return true;
}

std::int64_t number_of(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits: "12x", an empty text and an overflowing figure
    // all give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Memory figures are written in KiB, as the system reports them.
std::optional<std::int64_t> kib_of(std::string_view text)
{
    const std::int64_t kib = number_of(text);
    // Zero also covers unreadable text, so such a figure is left unset. The upper bound keeps the
    // product below at 2^50 or less, well inside 64 bits.
    if (kib <= 0 || kib > (std::int64_t{1} << 40))
        return std::nullopt;
    return kib * 1024;
}

void read_value(crash_record& record, std::string_view line)
{
    namespace l = crash_label;
    struct number_field {
        std::string_view label;
        std::int64_t crash_record::*field;
    };
    static const number_field numbers[] = {
        {l::started, &crash_record::started},       {l::time, &crash_record::time},
        {l::static_memory, &crash_record::static_memory}, {l::jobs, &crash_record::jobs},
        {l::indexing, &crash_record::indexing},     {l::scanning_items, &crash_record::scanning_items},
        {l::items_indexed, &crash_record::items_indexed}, {l::cache_size, &crash_record::cache_size},
        {l::items_saved, &crash_record::items_saved},
    };
    // The first matching label takes the line, and a label that appears again overwrites the
    // earlier number.
    for (const number_field& n : numbers) {
        std::string_view value = line;
        if (take_label(value, n.label)) {
            record.*n.field = number_of(value);
            return;
        }
    }
    // A line that matches no label is ignored. Version text is cut to 32 bytes, the signal is
    // capped at 1024 before it is narrowed to int, and file lines add up until max_files is
    // reached.
    if (take_label(line, l::version))
        record.version = std::string(line.substr(0, 32));
    else if (take_label(line, l::signal))
        record.signal = static_cast<int>(std::min<std::int64_t>(number_of(line), 1024));
    else if (take_label(line, l::current_memory))
        record.current_memory = kib_of(line);
    else if (take_label(line, l::peak_memory))
        record.peak_memory = kib_of(line);
    else if (take_label(line, l::is_closing))
        record.is_closing = number_of(line) != 0;
    else if (take_label(line, l::file) && !line.empty() && record.files.size() < crash_record::max_files)
        record.files.emplace_back(line);
}

}  // namespace

std::optional<crash_record> parse_crash_record(std::string_view text)
{
    std::size_t at = 0;
    // The first line must equal the header exactly, so empty text is refused here too.
    if (next_line(text, at) != crash_label::header)
        return std::nullopt;
    crash_record record;
    enum class part { values, frames } in = part::values;
    while (at < text.size()) {
        const std::string_view line = next_line(text, at);
        if (line == crash_label::log_text) {
            // `at` already stands past the label's line, so the rest is kept as it is, even lines
            // that look like labels.
            record.log = std::string(text.substr(at));
            break;
        }
        // Both section labels are tested before the line is used, so neither ends up as a frame.
        // Once frames begin, nothing returns to reading values.
        if (line == crash_label::backtrace) {
            in = part::frames;
            continue;
        }
        if (in == part::values)
            read_value(record, line);
        else if (!line.empty() && record.backtrace.size() < crash_record::max_frames)
            record.backtrace.emplace_back(line);
    }
    // Sections that were absent keep the record's initial values; only a wrong header gives no
    // record.
    return record;
}

std::string signal_name(int number)
{
    switch (number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    // The value must differ from the signals above, since equal case labels do not compile.
    case test_crash_signal: return "none (a test report)";
    default: return "signal " + std::to_string(number);
    }
}

}  // namespace te
