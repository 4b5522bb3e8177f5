// tools/tsv-probe/adjust_date_command.cpp: `tsv-probe adjust-date
// YYYY-MM-DDThh:mm:ss FILE...` moves the dates of FILEs (their Created
// property, else their modification time as local time) so that the
// earliest starts at the given local date and time, as the command does
// after its dialog. Prints the range found, each outcome, then every file's
// Created property and modification time (local) read back.
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/adjust_date_command.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "printed_run.h"
#include "probe.h"

#include <cstdio>
#include <string>

namespace adjust_date_probe {

// "YYYY-MM-DD hh:mm:ss" of a local clock time; "-" for none.
std::string clock_text(te::date_t date)
{
    const auto civil = date.value() ? date.to_civil() : std::nullopt;
    if (!civil)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", civil->year, civil->month, civil->day,
                  civil->hour, civil->minute, civil->second);
    return text;
}

// The file listed, with the properties the program reads from it.
std::shared_ptr<te::file_item> listed(const std::string& path)
{
    const auto info = platform::file_attributes_ex(path);
    if (!info)
        return nullptr;
    auto item = std::make_shared<te::file_item>(te::listing_of(te::file_path(path), *info));
    pix::codecs codecs;
    pix::image picture;
    prop::set properties;
    (void)codecs.scan_metadata(te::file_path(path), picture, properties);
    item->properties = properties;
    return item;
}

int run(std::span<char*> args)
{
    te::date_t start;
    if (args.size() < 2 || !start.parse_iso(str::text_range(args[0]))) {
        std::fprintf(stderr, "usage: tsv-probe adjust-date YYYY-MM-DDThh:mm:ss FILE...\n");
        return 2;
    }
    te::item_set selected;
    for (char* arg : args.subspan(1)) {
        auto item = listed(probe::absolute_path(arg));
        if (!item) {
            std::fprintf(stderr, "tsv-probe adjust-date: cannot read %s\n", arg);
            return 2;
        }
        selected.files.push_back(std::move(item));
    }
    const te::date_range range = te::adjusted_date_range(selected);
    std::printf("range: %s .. %s\n", clock_text(range.first).c_str(), clock_text(range.last).c_str());
    probe::printed_run results;
    te::adjust_file_dates(te::dated_files(selected), range.first, start, {}, results, results);
    for (const auto& file : selected.files) {
        const auto again = listed(file->path().str());
        const te::date_t created = again ? again->properties.get_date(prop::created, te::date_t()) : te::date_t();
        const te::date_t modified = again ? te::date_t(platform::utc_to_local(again->modified)) : te::date_t();
        std::printf("%s created %s modified %s\n", file->path().name().c_str(), clock_text(created).c_str(),
                    clock_text(modified).c_str());
    }
    return results.failed ? 1 : 0;
}

const probe::registration reg{"adjust-date", "START FILE...  move the files' dates to start at START (local)", &run};

}  // namespace adjust_date_probe
