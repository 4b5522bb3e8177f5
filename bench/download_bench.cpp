// bench/download_bench.cpp: a 1 GiB download from a loopback HTTPS server
// into a file with web_connection::download_to_file, beside `curl -o` of
// the same address from the same server in the same run. Counters: bytes
// per second, and the process's peak resident memory before and after the
// download (the download streams, so the peak does not grow with its size).
#include "bench_support.h"
#include "web/tls_test_server.h"
#include "web/web_connection.h"

#include <sys/resource.h>

#include <chrono>
#include <filesystem>

namespace {

constexpr std::uint64_t download_size = std::uint64_t(1) << 30;

double peak_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

test_support::tls_test_server& server()
{
    static test_support::tls_test_server serving([](const std::string&) {
        test_support::test_reply reply;
        reply.content_type = "application/octet-stream";
        reply.generated_length = download_size;
        return reply;
    });
    return serving;
}

std::string target_file()
{
    return (std::filesystem::temp_directory_path() / "tessavorin-download-bench.bin").string();
}

void BM_DownloadToFile(benchmark::State& state)
{
    te::fetch_options options;
    options.ca_file = server().ca_file();
    const double rss_before = peak_rss_mb();
    for (auto _ : state) {
        te::web_connection connection(options);
        const auto start = std::chrono::steady_clock::now();
        const auto got = connection.download_to_file(server().host(), "/big", "", "", te::file_path(target_file()), {});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!got || got->status != 200 || std::filesystem::file_size(target_file()) != download_size) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    std::filesystem::remove(target_file());
    state.SetBytesProcessed(static_cast<std::int64_t>(download_size) * state.iterations());
    state.counters["peak_rss_before_mb"] = rss_before;
    state.counters["peak_rss_after_mb"] = peak_rss_mb();
}

void BM_CurlPeer(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto ran = test_support::run_program(
            {"curl", "-s", "--cacert", server().ca_file(), "-o", target_file(), server().url("/big")});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (ran.status != 0 || std::filesystem::file_size(target_file()) != download_size) {
            state.SkipWithError("curl failed (package curl)");
            return;
        }
    }
    std::filesystem::remove(target_file());
    state.SetBytesProcessed(static_cast<std::int64_t>(download_size) * state.iterations());
}

BENCHMARK(BM_DownloadToFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
