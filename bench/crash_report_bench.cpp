// Cost of reading a crash record of up to the largest size the start reads
// (1 MiB) and building both reports from it (paths hidden and shown), for
// log texts of the shapes the cleaning looks at: a record four times as
// large must take about four times as long, however its bytes repeat (a
// search back from every '@' once took minutes for a record full of mail
// addresses).
#include "foundation/crash_record.h"
#include "shell/crash_reports.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <iterator>
#include <string>

namespace {

struct crash_report_bench_shape {
    const char* name;
    const char* unit;       // repeated to the record's size
    const char* head = "";  // before the first unit
};

const crash_report_bench_shape crash_report_bench_shapes[] = {
    {"plain log lines", "12:00:01 read /home/ana/Pictures/IMG_0001.JPG in 3 ms\n"},
    {"one long word", "a"},
    {"open brackets", "{"},
    {"credential objects", "token={"},
    {"credential lists", "\"key\":["},
    {"double quotes", "\""},
    {"escaped quotes", "\\\""},
    {"escaped credential", "\\\"access_token\\\":\\\""},
    {"doubly escaped credential", "\\\\\\\"token\\\\\\\":"},
    {"backslashes", "\\"},
    {"generated tokens", "npm_aB3dE5fG7hJ9kL1mN3pQ5rS7 "},
    {"one base64 run", "QUJD"},
    {"password options", "mysql -px "},
    {"other homes", "/home/b ~b "},
    {"form pairs", "a=b&"},
    {"credential pairs", "token:"},
    {"percent pairs", "pw%3Dx%26"},
    {"paths", "/a"},
    {"mail addresses", "a@b."},
    {"addresses", "1.2.3.4 "},
    {"colons", "::"},
    {"urls", "http://"},
    {"smtp auth", "AUTH PLAIN "},
    {"capital words", "Ab "},
    {"file words", "Scan 2019 "},
    {"dots", "."},
    {"blank lines", "\n"},
    {"key values", "key=value "},
    {"home folders", "/home/ana/"},
    {"user names", "ana "},
    {"host names", "anabox "},
    {"url users", "https://u:p@h/ "},
    {"mail addresses after a scheme", "a@b.", "https://"},
    {"bearer after a key", "authorization=Bearer "},
    {"unicode-escaped quotes", "\\u0022password\\u0022:\\u0022"},
    {"keys at line ends", "\"password\":\n"},
    {"web tokens", "eyJa_b-c."},
    {"options with credentials", "--password "},
    {"credential words", "client_secret password "},
    {"smtp login lines", "AUTH LOGIN\nC: dXNl\n"},
    {"private key markers", "-----BEGIN "},
    {"private keys", "-----BEGIN PRIVATE KEY-----\n"},
    {"xml credentials", "<a><password>"},
    {"token prefixes", "ghp_xoxb-AKIA"},
    {"percent-encoded blanks", "Basic%20"},
    {"percent-encoded urls", "https%3A%2F%2Fu%3Ap%40h%2F"},
    {"folders beside the home", "/home/ana2/"},
    {"labelled addresses", "addr:10.0.0.5 "},
    {"hardware addresses", "00:1a:2b:3c:4d:5e "},
};

// A record of `bytes` whose log text repeats the shape's unit.
std::string crash_report_bench_record(const crash_report_bench_shape& shape, std::size_t bytes)
{
    std::string record = "Tessavorin crash record\nVersion: 1.0\nSignal: 11\nLog Text:\n";
    record += shape.head;
    while (record.size() < bytes)
        record += shape.unit;
    record.resize(bytes);
    return record;
}

void crash_report_of_record(benchmark::State& state)
{
    const crash_report_bench_shape& shape = crash_report_bench_shapes[state.range(0)];
    state.SetLabel(shape.name);
    const std::string text = crash_report_bench_record(shape, static_cast<std::size_t>(state.range(1)) << 10);
    const te::report_privacy hidden{"ana", "/home/ana", false, "anabox"};
    const te::report_privacy shown{"ana", "/home/ana", true, "anabox"};
    for (auto _ : state) {
        const auto record = te::parse_crash_record(text);
        benchmark::DoNotOptimize(te::crash_report_text(*record, hidden));
        benchmark::DoNotOptimize(te::crash_report_fields(*record, shown));
    }
}
// Each shape at a quarter of the largest record and at the largest (1 MiB,
// the most the start reads): the time must grow as the size does.
BENCHMARK(crash_report_of_record)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(crash_report_bench_shapes) - 1, 1), {256, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
