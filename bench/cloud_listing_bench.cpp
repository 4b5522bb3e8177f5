// bench/cloud_listing_bench.cpp: listing an online account of 100,000 items
// from a loopback HTTPS fake of the Google Photos library (1,000 pages of
// 100 items, each with its size, date and camera), each page added to the
// item index as the shell's listing task adds it. Counters: the seconds of
// the whole listing, the process's peak resident memory after it, and the
// longest add of one page to the index (the index's write lock is held for
// nearly all of an add, so this bounds how long a page keeps readers out).
#include "bench_support.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/clock.h"
#include "platform/secret_store.h"
#include "web/cloud_account.h"
#include "web/cloud_provider.h"
#include "web/tls_test_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr int page_count = 1000;
constexpr int page_size = 100;

double peak_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Page `page` of the library: its items and the token of the next page.
std::string library_page(int page)
{
    std::string body = R"({"mediaItems":[)";
    for (int i = 0; i < page_size; ++i) {
        const std::string id = "item-" + std::to_string(page) + "-" + std::to_string(i);
        if (i > 0)
            body += ',';
        body += R"({"id":")" + id + R"(","filename":"IMG_)" + std::to_string(page * page_size + i) +
                R"(.jpg","baseUrl":"https://lh3.example/)" + id + R"(","productUrl":"https://photos.example/)" + id +
                R"(","mimeType":"image/jpeg","mediaMetadata":{"creationTime":"2019-0)" + std::to_string(1 + i % 9) +
                R"(-1)" + std::to_string(i % 10) + R"(T10:12:30Z","width":"4032","height":"3024",)" +
                R"("photo":{"cameraMake":"Pentax","cameraModel":"K-1","focalLength":35,"apertureFNumber":2.8,)" +
                R"("isoEquivalent":200,"exposureTime":"0.008s"}}})";
    }
    body += "]";
    if (page + 1 < page_count)
        body += R"(,"nextPageToken":")" + std::to_string(page + 1) + "\"";
    return body + "}";
}

test_support::tls_test_server& server()
{
    static test_support::tls_test_server serving([](const std::string& request) {
        const std::string line = request.substr(0, request.find("\r\n"));
        const std::size_t token = line.find("pageToken=");
        const int page = token == std::string::npos ? 0 : std::atoi(line.c_str() + token + 10);
        return test_support::test_reply{200, library_page(page)};
    });
    return serving;
}

void BM_ListOneHundredThousandItems(benchmark::State& state)
{
    te::cloud_service_config config;
    config.google_token_host = config.google_library_host = server().host();
    config.google_client_id = "bench-id";
    config.google_client_secret = "bench-secret";
    config.options.ca_file = server().ca_file();
    config.options.max_body = 16 << 20;
    const te::cloud_provider_registry providers(config);
    std::size_t listed = 0;
    double longest_add = 0;
    for (auto _ : state) {
        te::app_context context{std::make_unique<platform::null_secret_backend>()};
        te::item_index_state index{context};
        te::cloud_account_state account;
        account.provider = "gp";
        account.refresh_token = "bench-refresh";
        account.access_token = "bench-access";
        account.key = te::cloud_account_key("gp", account.refresh_token);
        account.expiry = static_cast<std::int64_t>(te::system_clock().now().value() / te::date_t::ticks_per_second) + 3600;
        listed = 0;
        const auto start = std::chrono::steady_clock::now();
        const bool done = providers.find("gp").list_items(
            account,
            [&](const std::vector<te::cloud_item_info>& page) {
                const auto add_start = std::chrono::steady_clock::now();
                index.add_cloud_items(page);
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - add_start).count();
                longest_add = std::max(longest_add, took);
                listed += page.size();
            },
            {}).ok();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!done || listed != static_cast<std::size_t>(page_count * page_size)) {
            state.SkipWithError("the listing did not complete");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(listed) * state.iterations());
    state.counters["longest_page_add_ms"] = longest_add * 1000;
    state.counters["peak_rss_mb"] = peak_rss_mb();
}

BENCHMARK(BM_ListOneHundredThousandItems)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
