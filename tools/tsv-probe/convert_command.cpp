// tools/tsv-probe/convert_command.cpp: `tsv-probe convert IN OUT.mp4
// [--limit N] [--quality N] [--hardware]` converts IN to an H.264/AAC MP4
// file (or an AAC-only file for sound) at OUT, printing one progress line
// each time the converted position reaches a new second and a closing JSON
// line with the outcome and, unless converted, the reason. With --hardware
// the video decodes on the VA-API device when one answers; the lines the
// program logged meanwhile (such as the fall back to software) go to
// stderr. Exit code 0 when converted.
#include "probe.h"

#include "foundation/error_log.h"
#include "foundation/known_folders.h"
#include "foundation/status.h"
#include "media/convert_mp4.h"
#include "platform/temp_ledger.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace convert_probe {

class printing_status final : public te::status_i {
public:
    void progress(int position, int total) override
    {
        if (position == m_last)
            return;
        m_last = position;
        std::printf("{\"progress\":%d,\"total\":%d}\n", position, total);
        std::fflush(stdout);
    }
    void message(std::string_view) override {}
    void complete_with_message(std::string_view) override {}
    bool is_cancelled() override { return false; }

private:
    int m_last = -1;
};

bool parse_int(const char* text, int& out)
{
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), out);
    return error == std::errc() && *end == 0 && out >= 0;
}

bool parse(std::span<char*> args, te::av_converter& converter, std::string& source)
{
    std::string target;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--limit" && i + 1 < args.size()) {
            if (!parse_int(args[++i], converter.limit))
                return false;
        } else if (a == "--quality" && i + 1 < args.size()) {
            if (!parse_int(args[++i], converter.quality) || converter.quality > 100)
                return false;
        } else if (a == "--hardware") {
            converter.hardware = true;
        } else if (source.empty() && !a.starts_with("--")) {
            source = a;
        } else if (target.empty() && !a.starts_with("--")) {
            target = a;
        } else {
            return false;
        }
    }
    converter.destination = te::file_path(probe::absolute_path(target.c_str()));
    return !source.empty() && !target.empty();
}

const char* outcome_name(const platform::result<void>& result)
{
    if (result)
        return "converted";
    return result.error().error == ECANCELED ? "cancelled" : "failed";
}

int run(std::span<char*> args)
{
    te::av_converter converter;
    std::string source;
    if (!parse(args, converter, source)) {
        std::fprintf(stderr, "usage: tsv-probe convert IN OUT.mp4 [--limit N] [--quality 1..100] [--hardware]\n");
        return 2;
    }
    platform::temp_ledger ledger(te::program_temp_ledger_path());
    converter.ledger = &ledger;
    auto status = std::make_shared<printing_status>();
    const std::size_t logged_before = te::log_stream().text().size();
    const platform::result<void> result =
        converter.convert(te::file_path(probe::absolute_path(source.c_str())), status);
    const std::string log = te::log_stream().text();
    std::fprintf(stderr, "%s", log.substr(std::min(logged_before, log.size())).c_str());
    std::printf("{\"result\":\"%s\",\"reason\":%s}\n", outcome_name(result), probe::json_quote(result.text()).c_str());
    return result ? 0 : 1;
}

const probe::registration reg("convert", "convert IN OUT.mp4 [--limit N] [--quality N] [--hardware]", &run);

}  // namespace convert_probe
