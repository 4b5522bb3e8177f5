// Tests of the online photo providers against a loopback fake service over
// HTTPS (one server plays the token, library and rendition hosts): listing
// pages, the search body, the property mapping, token renewal, the address
// cache, renditions and downloads, the registry and the account table.
#include "web/cloud_provider.h"

#include "tls_test_server.h"
#include "foundation/error_log.h"
#include "web/photo_library_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

using test_support::test_reply;
using test_support::tls_test_server;

// Time stands still unless a test changes `seconds`, so token and cache expiries can be checked to
// the second.
class fixed_clock final : public te::clock_i {
public:
    // Callers get ticks, so the seconds are scaled here. Account expiries in these tests are plain
    // seconds and are compared with `seconds` directly.
    te::date_t now() const override { return te::date_t(seconds * te::date_t::ticks_per_second); }
    std::uint64_t seconds = 13'400'000'000;  // seconds since 1601, in 2025
};

// The fake service: answers by request line; every request is kept.
class fake_service {
public:
    // The handler runs for each request and takes the first route, in the order added, whose
    // prefix the request line begins with. It holds `this`, so the object must not move.
    fake_service()
        : m_server([this](const std::string& request) {
              const std::string line = request.substr(0, request.find("\r\n"));
              for (const auto& [prefix, reply] : m_routes) {
                  // `rfind` with position 0 can match only at the start, which makes it a test for
                  // a prefix. A prefix ending in a space therefore matches the whole target and
                  // not a longer one.
                  if (line.rfind(prefix, 0) == 0)
                      return reply(request);
              }
              // An unplanned request gets a definite failure, so a test sees an error and not a
              // wait.
              return test_reply{404, R"({"error":"no route"})"};
          })
    {
    }

    // Answers requests whose line begins with `prefix` ("GET /v1/...").
    void route(const std::string& prefix, std::function<test_reply(const std::string&)> reply)
    {
        // Order matters when one prefix begins another: the one added first wins.
        m_routes.emplace_back(prefix, std::move(reply));
    }
    void route(const std::string& prefix, test_reply reply)
    {
        // The lambda keeps its own copy of the reply, so the same answer can be given any number
        // of times.
        route(prefix, [reply](const std::string&) { return reply; });
    }

    // Builds a configuration in which each host name leads to this one server. The identifiers
    // differ by provider, so a request body shows whose were used.
    te::cloud_service_config config(const fixed_clock& clock) const
    {
        te::cloud_service_config c;
        for (std::string* host : {&c.google_auth_host, &c.google_token_host, &c.google_library_host,
                                  &c.onedrive_login_host, &c.facebook_web_host, &c.facebook_graph_host,
                                  &c.facebook_library_host})
            *host = m_server.host();
        c.google_client_id = "gid";
        c.google_client_secret = "gsecret";
        c.onedrive_client_id = "oid";
        c.facebook_app_id = "fid";
        c.facebook_app_secret = "fsecret";
        // The client has to accept the test server's certificate, or no request would get as far
        // as a route.
        c.options = test_support::trusting_options(m_server);
        // Only the address is kept, so the clock must outlive whatever uses the configuration.
        c.clock = &clock;
        return c;
    }

    std::vector<std::string> requests() const { return m_server.requests(); }
    // The request lines received, in order.
    std::vector<std::string> lines() const
    {
        // Cutting at the protocol version leaves method and target, which is what the tests
        // compare.
        std::vector<std::string> out;
        for (const std::string& request : requests())
            out.push_back(request.substr(0, request.find(" HTTP/1.1")));
        return out;
    }
    std::string base(const std::string& path) const { return "https://" + m_server.host() + path; }

private:
    // Declared before the server so that it is constructed first and destroyed last; the server's
    // handler reads it.
    std::vector<std::pair<std::string, std::function<test_reply(const std::string&)>>> m_routes;
    tls_test_server m_server;
};

// The body begins after the blank line, and the 4 skips its two line ends. The request must
// contain that blank line.
std::string body_of(const std::string& request)
{
    return request.substr(request.find("\r\n\r\n") + 4);
}

// An account with a token valid for `seconds_left` more seconds.
te::cloud_account_state account_of(const char* provider, const fixed_clock& clock, std::int64_t seconds_left = 1000)
{
    // The default of 1000 seconds lies well above the 100 at which a token is renewed, so tests
    // that do not care about renewal see no token request.
    te::cloud_account_state account;
    account.provider = provider;
    account.refresh_token = "r/1";
    account.access_token = "tok";
    // The key is worked out from the provider and the refresh token, so both are set before it.
    account.key = te::cloud_account_key(provider, account.refresh_token);
    account.expiry = static_cast<std::int64_t>(clock.seconds) + seconds_left;
    return account;
}

// Pages handed to a sink.
struct collected {
    // One entry per call of the sink, so tests can check how items were split into pages and not
    // just their number.
    std::vector<std::vector<te::cloud_item_info>> pages;
    te::cloud_item_sink sink()
    {
        // The sink writes through `this`, so the object must live until the listing is over.
        return [this](const std::vector<te::cloud_item_info>& page) { pages.push_back(page); };
    }
};

std::string media_item(const std::string& id, const std::string& metadata = "{}")
{
    // The item has no `productUrl`, which some tests rely on. `metadata` goes in unquoted and must
    // itself be valid JSON, and `id` is not escaped.
    return R"({"id":")" + id + R"(","filename":")" + id + R"(.jpg","baseUrl":"https://elsewhere/)" + id
        + R"(","mediaMetadata":)" + metadata + "}";
}

TEST(CloudListing, PagesFollowTheNextPageTokenOneAddEach)
{
    fake_service service;
    // The token "p 2" must arrive escaped as p%202. All three prefixes end in a space, so the
    // route of the first page does not catch the later ones.
    service.route("GET /v1/mediaItems?pageSize=100&pageToken=p%202 ",
                  test_reply{200, R"({"mediaItems":[)" + media_item("b") + R"(],"nextPageToken":"p3"})"});
    service.route("GET /v1/mediaItems?pageSize=100&pageToken=p3 ",
                  test_reply{200, R"({"mediaItems":[)" + media_item("c") + "," + media_item("d") + "]}"});
    service.route("GET /v1/mediaItems?pageSize=100 ",
                  test_reply{200, R"({"mediaItems":[)" + media_item("a") + R"(],"nextPageToken":"p 2"})"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_account_state account = account_of("gp", clock);
    collected got;
    EXPECT_TRUE(providers.find("gp").list_items(account, got.sink(), {}));
    ASSERT_EQ(got.pages.size(), 3u);
    // The last page holds two items and was handed over in one call.
    EXPECT_EQ(got.pages[2].size(), 2u);
    EXPECT_EQ(got.pages[0][0].id, "a");
    EXPECT_EQ(got.pages[0][0].account_id, account.key);
    EXPECT_EQ(service.lines(), (std::vector<std::string>{"GET /v1/mediaItems?pageSize=100",
                                                         "GET /v1/mediaItems?pageSize=100&pageToken=p%202",
                                                         "GET /v1/mediaItems?pageSize=100&pageToken=p3"}));
    const std::string first = service.requests()[0];
    EXPECT_NE(first.find("\r\nContent-type: application/json\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nAuthorization: Bearer tok\r\n"), std::string::npos);
    // Listing also fills the address cache of the account, so a later rendition needs no request
    // for the item. The entry lasts 3600 seconds from the listing.
    EXPECT_EQ(account.url_cache.at("c").urls.base_url, "https://elsewhere/c");
    EXPECT_EQ(account.url_cache.at("c").expiry, static_cast<std::int64_t>(clock.seconds) + 3600);
}

TEST(CloudListing, ADateRangeSearchesWithTheExactBody)
{
    fake_service service;
    service.route("POST /v1/mediaItems:search?pageSize=100 ", test_reply{200, "{}"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_account_state account = account_of("gp", clock);
    collected got;
    // The fields are year, month and day of the start, then of the end. An empty range, as in the
    // test before, lists with GET; a set one turns the request into a POST search.
    te::cloud_date_range range{2020, 1, 2, 2020, 3, 4};
    EXPECT_TRUE(providers.find("gp").list_items(account, got.sink(), range));
    ASSERT_EQ(service.requests().size(), 1u);
    // The body is compared as text, so its uneven spacing is part of the expectation.
    EXPECT_EQ(body_of(service.requests()[0]),
              R"({ "filters": { "dateFilter": { "ranges": [ { "startDate": { "year": 2020, "month" : 1, "day" : 2 }, )"
              R"("endDate" : { "year": 2020, "month" : 3, "day" : 4 } } ] } } })");
    EXPECT_TRUE(got.pages.empty()) << "an answer without mediaItems adds nothing";
}

// A page of one item with the member `member` added, its '%' replaced by
// `length` letters.
std::string overlong_item(const std::string& member, std::size_t length)
{
    // `member` must contain a '%', since `replace` throws when none is found. It is added after an
    // `id` and a `baseUrl`, so a member of either name appears a second time in the item.
    std::string text = member;
    text.replace(text.find('%'), 1, std::string(length, 'n'));
    return R"({"mediaItems":[{"id":"x","baseUrl":"https://elsewhere/x",)" + text + "}]}";
}

TEST(CloudListing, FailedPagesEndTheListing)
{
    struct failure_case {
        const char* name;
        test_reply second_page;
        // Counts the good first page too, so 1 means that the second page was refused whole.
        std::size_t pages_delivered;
        const char* why;
    };
    // An empty next token is the one case with 2 pages: the second page is sound and is delivered,
    // and only going on from it fails. The id of 65537 bytes is one past the bound; the other
    // texts are far past it.
    const failure_case cases[] = {
        {"Status", {500, "{}"}, 1, "answered status 500"},
        {"NotJson", {200, "<html>"}, 1, "no JSON object"},
        {"ItemWithoutBaseAddress", {200, R"({"mediaItems":[{"id":"x"}]})"}, 1, "without a base address"},
        {"BaseAddressOfAnotherType", {200, R"({"mediaItems":[{"id":"x","baseUrl":7}]})"}, 1, "without a base address"},
        {"EmptyNextToken", {200, R"({"mediaItems":[],"nextPageToken":""})"}, 2, "an empty page token"},
        // Texts past what any name or address needs (the string pool holds
        // no text of 1 MiB or more) refuse their page, wherever they are.
        {"AFileNameOf15MiB", {200, overlong_item(R"("filename":"%")", 15 << 20)}, 1, "longer than 65536 bytes"},
        {"AnIdJustPastTheBound", {200, overlong_item(R"("id":"%")", 65537)}, 1, "longer than 65536 bytes"},
        {"ABaseAddress", {200, overlong_item(R"("baseUrl":"https://elsewhere/%")", 2 << 20)}, 1, "longer than 65536"},
        {"AProductAddress", {200, overlong_item(R"("productUrl":"%")", 2 << 20)}, 1, "longer than 65536 bytes"},
        {"ACameraModel", {200, overlong_item(R"("mediaMetadata":{"photo":{"cameraModel":"%"}})", 2 << 20)}, 1,
         "longer than 65536 bytes"},
        {"ADescription", {200, overlong_item(R"("description":["%"])", 2 << 20)}, 1, "longer than 65536 bytes"},
        {"AMemberName", {200, overlong_item(R"("%":1)", 2 << 20)}, 1, "longer than 65536 bytes"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_service service;
        service.route("GET /v1/mediaItems?pageSize=100&pageToken=2 ", c.second_page);
        service.route("GET /v1/mediaItems?pageSize=100 ",
                      test_reply{200, R"({"mediaItems":[)" + media_item("a") + R"(],"nextPageToken":"2"})"});
        fixed_clock clock;
        te::cloud_service_config config = service.config(clock);
        // With 16 MiB allowed, the body holding a name of 15 MiB still comes through, so it is the
        // bound on a single text that refuses it.
        config.options.max_body = 16 << 20;  // as the program reads a listing page
        const te::cloud_provider_registry providers(config);
        te::cloud_account_state account = account_of("gp", clock);
        collected got;
        const platform::result<void> listed = providers.find("gp").list_items(account, got.sink(), {});
        EXPECT_FALSE(listed);
        // The reason is checked as well, so a case cannot pass by failing for some other cause.
        EXPECT_NE(listed.text().find(c.why), std::string::npos) << listed.text();
        EXPECT_EQ(got.pages.size(), c.pages_delivered) << "the pages before stay delivered";
    }
}

// A service that repeats a page token, never stops giving new ones, ignores
// the page size, or pours out more items or takes more time than any
// library needs cannot hold a listing: it ends as incomplete, the pages
// before staying delivered. The fake ends its listing itself after 50
// pages, so a listing without its limits fails here at once, not at the
// suite's time-out.
struct endless_case {
    const char* name;
    // An empty token asked for means the first page. A token without an entry here is answered
    // with a fresh one.
    std::vector<std::pair<std::string, std::string>> next_tokens;  // token asked for -> token given
    // This and the next three fields go into the configuration; a case sets low the limit it is
    // about and leaves the others out of reach.
    std::size_t max_pages;
    std::size_t max_items;
    std::size_t max_listing_items;
    long max_listing_ms;
    int page_ms;  // each answer takes this long
    std::size_t items_on_a_page;
    // The time limit is the case with 0, because how many pages fit into it depends on the
    // machine.
    std::size_t requests;  // 0: fewer than the fake's 50
    const char* why;
    std::size_t token_bytes = 0;  // each new token padded to this length
};
// In the cycle the third page gives "a" again, so three requests are made. With 4 items a page and
// a limit of 10, the pages bring the sum to 4, 8 and 12, so the third is refused. A page limit of
// 3 lets three pages through and fails because a fourth is offered.
const endless_case endless_cases[] = {
    {"SameTokenAgain", {{"", "t"}, {"t", "t"}}, 10'000, 1'000, 1'000'000, 60'000, 0, 1, 2, "given before"},
    {"TokensInACycle", {{"", "a"}, {"a", "b"}, {"b", "a"}}, 10'000, 1'000, 1'000'000, 60'000, 0, 1, 3,
     "given before"},
    {"PastThePageLimit", {}, 3, 1'000, 1'000'000, 60'000, 0, 1, 3, "more pages"},
    {"MoreItemsThanAPageHolds", {{"", "t"}}, 10'000, 2, 1'000'000, 60'000, 0, 3, 1, "more items than asked"},
    {"PastTheItemLimit", {}, 10'000, 1'000, 10, 60'000, 0, 4, 3, "more items than any library"},
    {"PastTheTimeLimit", {}, 10'000, 1'000, 1'000'000, 1'000, 100, 1, 0, "outlasts its time"},
    // 1,000 items answer a page of 100: the page is refused, not cut, so no
    // item of it goes missing from a listing that reports itself whole.
    {"MoreItemsThanThePageSize", {{"", "t"}}, 10'000, 1'000, 1'000'000, 60'000, 0, 101, 1, "more items than asked"},
    {"ATokenTooLong", {{"", std::string(100'000, 't')}}, 10'000, 1'000, 1'000'000, 60'000, 0, 1, 1,
     "longer than 8192 bytes"},
    // Empty pages, each with a new token of the longest length carried on.
    {"LongTokensOfEmptyPages", {}, 20, 1'000, 1'000'000, 60'000, 0, 0, 20, "more pages", 8192},
};

TEST(CloudListing, AListingThatWouldNeverEndEndsIncomplete)
{
    constexpr int fake_pages = 50;
    for (const endless_case& c : endless_cases) {
        SCOPED_TRACE(c.name);
        fake_service service;
        int served = 0;
        // This prefix has no space at its end, so the one route answers the first page and all
        // that follow.
        service.route("GET /v1/mediaItems?pageSize=100", [&](const std::string& request) {
            const std::size_t at = request.find("&pageToken=");
            // 11 is the length of "&pageToken=", and the token runs to the space before the
            // protocol version.
            const std::string asked = at == std::string::npos ? "" : request.substr(at + 11, request.find(' ', at) - at - 11);
            std::string next = "n" + std::to_string(++served);  // a new token every time
            // Zeros go in front so that the counter stays at the end and tokens still differ.
            // `min` keeps the unsigned difference from wrapping when no padding is asked for; for
            // 8192 bytes "n1" gets 8190 zeros.
            next.insert(0, c.token_bytes - std::min(c.token_bytes, next.size()), '0');
            for (const auto& [from, to] : c.next_tokens)
                if (from == asked)
                    next = to;
            std::string items;
            // Page number and position make each id unique, so the limits are not met through
            // repeated items.
            for (std::size_t i = 0; i < c.items_on_a_page; ++i)
                items += (i ? "," : "") + media_item("i" + std::to_string(served) + "_" + std::to_string(i));
            // The fiftieth answer names no next page, so a listing that ignored its limits would
            // end there and report success.
            const std::string more = served < fake_pages ? R"(,"nextPageToken":")" + next + R"(")" : "";
            test_reply reply{200, R"({"mediaItems":[)" + items + "]" + more + "}"};
            reply.drip_ms = c.page_ms;
            // The body goes out in one portion, so the delay counts once per answer.
            reply.drip_bytes = reply.body.size();
            return reply;
        });
        fixed_clock clock;
        te::cloud_service_config config = service.config(clock);
        config.max_listing_pages = c.max_pages;
        config.max_page_items = c.max_items;
        config.max_listing_items = c.max_listing_items;
        config.max_listing_ms = c.max_listing_ms;
        const te::cloud_provider_registry providers(config);
        te::cloud_account_state account = account_of("gp", clock);
        collected got;
        const platform::result<void> listed = providers.find("gp").list_items(account, got.sink(), {});
        // A success has no error text to look at, so the case is recorded as failed and the loop
        // goes on to the next.
        if (listed) {
            ADD_FAILURE() << "the listing ran to the fake's end";
            continue;
        }
        EXPECT_NE(listed.text().find(c.why), std::string::npos) << listed.text();
        const std::size_t requests = service.requests().size();
        if (c.requests != 0) {
            EXPECT_EQ(requests, c.requests);
        } else {
            EXPECT_LT(requests, static_cast<std::size_t>(fake_pages));
        }
        // Too many items are noticed before a page is handed over, so the last answer is missing
        // from `got`; the other limits strike after delivery. The choice rests on the word "items"
        // in the expected text, which a new case has to keep to.
        const bool last_refused = std::string(c.why).find("items") != std::string::npos;
        EXPECT_EQ(got.pages.size(), requests - (last_refused ? 1 : 0)) << "a refused page is not delivered";
        std::size_t items = 0;
        for (const auto& page : got.pages)
            items += page.size();
        // In the case with the limit of 10 this comes to 8, the two pages before the refused one.
        EXPECT_LE(items, c.max_listing_items);
    }
}

// A listing remembers each page token by its digest: what it holds grows
// by 32 bytes a token, not by the token's length, and tokens that differ
// only far into their length are told apart.
TEST(CloudListing, PageTokensAreHeldAsDigests)
{
    // `first_time` both asks and remembers: it returns true once for a token and false from then
    // on.
    te::page_token_history history;
    std::string token(te::max_page_token_bytes, 'x');
    // The three last bytes spell the number, so 123 gives a token ending in "123". The 300 tokens
    // agree in all the bytes before.
    for (int i = 0; i < 300; ++i) {
        token.back() = static_cast<char>('0' + i % 10);
        token[token.size() - 2] = static_cast<char>('0' + i / 10 % 10);
        token[token.size() - 3] = static_cast<char>('0' + i / 100);
        EXPECT_TRUE(history.first_time(token)) << i;
    }
    EXPECT_FALSE(history.first_time(token)) << "the last token given again";
    // This is the token of the first pass, so the history remembers more than the latest one.
    EXPECT_FALSE(history.first_time(std::string(te::max_page_token_bytes - 3, 'x') + "000"));
    EXPECT_TRUE(history.first_time(""));
    EXPECT_FALSE(history.first_time(""));
    // The 300 long tokens and the empty one make 301 entries, and the refused repeats add none.
    EXPECT_EQ(history.digest_bytes(), 301u * 32u);
}

TEST(CloudListing, MembersBecomeProperties)
{
    fake_service service;
    // Each item carries one case: a full size with a date, a size missing its height with a text
    // that is no date, photo members, video members, and an item with nothing but its address.
    const std::string items[] = {
        media_item("size", R"({"width":"4032","height":"3024","creationTime":"2019-05-03T10:12:30Z"})"),
        media_item("halfsize", R"({"width":"4032","creationTime":"May the third"})"),
        media_item("photo", R"({"photo":{"isoEquivalent":100,"cameraMake":"Pentax","focalLength":4.5,"apertureFNumber":"f/2"}})"),
        media_item("video", R"({"video":{"cameraMake":"Sony","cameraModel":"A7","fps":30,"isoEquivalent":200}})"),
        R"({"baseUrl":"https://elsewhere/x"})",
    };
    std::string page = R"({"mediaItems":[)";
    // Comparing addresses finds the last element, which must have no comma after it.
    for (const std::string& item : items)
        page += item + (&item == &items[4] ? "" : ",");
    service.route("GET /v1/mediaItems?pageSize=100 ", test_reply{200, page + "]}"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_account_state account = account_of("gp", clock);
    collected got;
    ASSERT_TRUE(providers.find("gp").list_items(account, got.sink(), {}));
    ASSERT_EQ(got.pages.size(), 1u);
    // The ids differ, so five entries in the map show that no item was dropped, the one without an
    // id included.
    std::map<std::string, prop::set> by_id;
    for (const te::cloud_item_info& info : got.pages[0])
        by_id[info.id] = info.properties;
    ASSERT_EQ(by_id.size(), 5u);

    const prop::set& size = by_id["size"];
    EXPECT_EQ(size.get_pair(prop::dimensions, {0, 0}), std::make_pair(4032, 3024));
    // A megapixel is 1024 * 1024 here: 4032 * 3024 = 12192768, divided by 1048576, gives
    // 11.6279296875.
    EXPECT_FLOAT_EQ(size.get_real(prop::megapixels, 0), 11.6279296875f);
    te::date_t taken;
    ASSERT_TRUE(taken.parse_iso("2019-05-03T10:12:30"));
    EXPECT_EQ(size.get_date(prop::created, te::date_t()).value(), taken.value());
    // The listing names only a creation time, and this provider sets both dates from it.
    EXPECT_EQ(size.get_date(prop::modified, te::date_t()).value(), taken.value());
    EXPECT_STREQ(size.get_text(prop::file_name, ""), "size.jpg");
    EXPECT_STREQ(size.get_text(prop::id, ""), "size");
    EXPECT_STREQ(size.get_text(prop::cloud_account_id, ""), account.key.c_str());

    const prop::set& half = by_id["halfsize"];
    // Both sides are needed: a width alone sets neither the dimensions nor the megapixels worked
    // out from them.
    EXPECT_TRUE(half.is_null(prop::dimensions));
    EXPECT_TRUE(half.is_null(prop::megapixels));
    EXPECT_TRUE(half.is_null(prop::created)) << "a text that is no date sets nothing";
    EXPECT_TRUE(half.is_null(prop::modified));

    const prop::set& photo = by_id["photo"];
    EXPECT_EQ(photo.get_int(prop::iso, 0), 100);
    EXPECT_STREQ(photo.get_text(prop::camera_manufacturer, ""), "Pentax");
    EXPECT_FLOAT_EQ(photo.get_real(prop::focal_length, 0), 4.5f);
    EXPECT_TRUE(photo.is_null(prop::f_number)) << "a text where a number is read sets nothing";

    const prop::set& video = by_id["video"];
    EXPECT_STREQ(video.get_text(prop::camera_manufacturer, ""), "Sony");
    EXPECT_STREQ(video.get_text(prop::camera, ""), "A7");
    EXPECT_TRUE(video.is_null(prop::iso)) << "a video's other members are not read";

    EXPECT_EQ(by_id.count(""), 1u) << "a missing id reads as empty";
}

TEST(CloudTokens, RenewedOnlyWhenAtMost100SecondsAreLeft)
{
    struct renewal_case {
        const char* name;
        std::int64_t seconds_left;
        bool forced;
        bool renews;
    };
    // 101 and 100 seconds stand on the two sides of the limit, so a change of the comparison by
    // one shows up.
    const renewal_case cases[] = {
        {"Left101", 101, false, false},
        {"Left100", 100, false, true},
        {"Expired", -5, false, true},
        {"ForcedWhileValid", 5000, true, true},
    };
    for (const renewal_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_service service;
        service.route("POST /oauth2/v4/token ", test_reply{200, R"({"access_token":"new","expires_in":3600})"});
        service.route("GET /v1/mediaItems?pageSize=100 ", test_reply{200, "{}"});
        fixed_clock clock;
        const te::cloud_provider_registry providers(service.config(clock));
        te::cloud_provider_i& google = providers.find("gp");
        te::cloud_account_state account = account_of("gp", clock, c.seconds_left);
        collected got;
        // The forced case calls the renewal directly, which happens whatever time is left. The
        // others list, and the listing decides for itself whether to renew first.
        EXPECT_TRUE(c.forced ? google.refresh_token(account).ok() : google.list_items(account, got.sink(), {}).ok());
        const auto requests = service.requests();
        const bool renewed = !requests.empty() && requests[0].rfind("POST /oauth2/v4/token ", 0) == 0;
        EXPECT_EQ(renewed, c.renews);
        if (!renewed)
            continue;
        // The slash in the token "r/1" must be escaped in the form body.
        EXPECT_EQ(body_of(requests[0]), "client_id=gid&client_secret=gsecret&refresh_token=r%2F1&grant_type=refresh_token");
        EXPECT_EQ(account.access_token, "new");
        EXPECT_EQ(account.expiry, static_cast<std::int64_t>(clock.seconds) + 3600);
        // After a renewal inside a listing, the second request is the listing itself and must
        // already carry the new token. The forced case makes no second request.
        if (!c.forced) {
            EXPECT_NE(requests[1].find("Authorization: Bearer new\r\n"), std::string::npos);
        }
    }
}

TEST(CloudTokens, AnAnswerWithoutAUsableTokenIsNoRenewal)
{
    // The answers are no JSON, an object without the token, a token that is not a text, and JSON
    // that is not an object.
    for (const char* answer : {"not json", R"({"expires_in":3600})", R"({"access_token":7})", "[]"}) {
        SCOPED_TRACE(answer);
        fake_service service;
        service.route("POST /oauth2/v4/token ", test_reply{200, answer});
        fixed_clock clock;
        const te::cloud_provider_registry providers(service.config(clock));
        // With 0 seconds left the token is due, so the listing further down has to attempt a
        // renewal as well.
        te::cloud_account_state account = account_of("gp", clock, 0);
        EXPECT_FALSE(providers.find("gp").refresh_token(account));
        EXPECT_EQ(account.access_token, "tok") << "the state is unchanged";
        collected got;
        EXPECT_FALSE(providers.find("gp").list_items(account, got.sink(), {}));
    }
}

TEST(CloudRenditions, PathsComeFromTheBaseAddressWhichIsCachedForAnHour)
{
    fake_service service;
    service.route("GET /v1/mediaItems/it%2F1 ",
                  test_reply{200, R"({"baseUrl":")" + service.base("/abc") + R"(","productUrl":"https://photos.test/p/1"})"});
    service.route("GET /abc=w120-h90 ", test_reply{200, "not a picture", "image/jpeg"});
    service.route("GET /abc=d ", test_reply{200, "original bytes", "image/jpeg"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_provider_i& google = providers.find("gp");
    te::cloud_account_state account = account_of("gp", clock);
    // The size is appended to the base address as "=w120-h90", and "=d" asks for the original. The
    // slash in the id is escaped when the item is looked up.
    const pix::image picture = google.download_thumbnail(account, "it/1", {}, 120, 90);
    // The answer is no real picture, but its 13 bytes are kept as received.
    EXPECT_EQ(picture.bytes().size(), 13u);
    test_support::temp_folder folder;
    EXPECT_TRUE(google.download(account, "it/1", te::file_path(folder / "it.jpg"), {}));
    EXPECT_EQ(test_support::read_file(folder / "it.jpg"), "original bytes");
    EXPECT_EQ(google.web_url(account, "it/1"), "https://photos.test/p/1");
    EXPECT_EQ(service.lines(), (std::vector<std::string>{"GET /v1/mediaItems/it%2F1", "GET /abc=w120-h90", "GET /abc=d"}))
        << "the item's addresses are fetched once";
    EXPECT_NE(service.requests()[1].find("Authorization: Bearer tok\r\n"), std::string::npos);

    // The cached entry expires exactly at this second, so an entry is no longer used once its
    // expiry is reached.
    clock.seconds += 3600;
    // The token's expiry moves along with the clock; otherwise a renewal would add a request and
    // upset the count of 5, made of 3 earlier ones, the item and the thumbnail.
    account.expiry += 3600;
    (void)google.download_thumbnail(account, "it/1", {}, 120, 90);
    EXPECT_EQ(service.lines().size(), 5u) << "an hour later the addresses are fetched again";
}

// A listing names the base address; the account's token goes only to the
// library host of the configuration. The same loopback server under
// another name ("127.0.0.1" for "localhost") stands for another host.
TEST(CloudRenditions, TheTokenGoesOnlyToTheConfiguredHost)
{
    fake_service service;
    // What follows the last colon of the server's address is its port, so the new address reaches
    // the same server under another host name.
    const std::string elsewhere = "https://127.0.0.1:" + service.base("").substr(service.base("").rfind(':') + 1);
    service.route("GET /v1/mediaItems/x ",
                  test_reply{200, R"({"baseUrl":")" + elsewhere + R"(/abc","productUrl":"https://photos.test/p/1"})"});
    service.route("GET /abc=w1-h1 ", test_reply{200, "picture", "image/jpeg"});
    service.route("GET /abc=d ", test_reply{200, "original", "image/jpeg"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_account_state account = account_of("gp", clock);
    EXPECT_EQ(providers.find("gp").download_thumbnail(account, "x", {}, 1, 1).bytes().size(), 7u);
    test_support::temp_folder folder;
    EXPECT_TRUE(providers.find("gp").download(account, "x", te::file_path(folder / "x.jpg"), {}));
    const auto requests = service.requests();
    // One request looks up the item and two fetch renditions; the download reuses the address
    // cached by the thumbnail.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].find("Authorization: Bearer tok"), std::string::npos) << "the library host has it";
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_NE(requests[i].find("Host: 127.0.0.1:"), std::string::npos) << requests[i];
        // The whole request is searched, so the token may not appear in the address or in another
        // header either.
        EXPECT_EQ(requests[i].find("tok"), std::string::npos) << requests[i];
    }
}

TEST(CloudRenditions, BadBaseAddressesMakeNoRequest)
{
    // The three addresses have no path, no host, and a host name of 100 letters.
    const std::string long_host = "https://" + std::string(100, 'h') + "/abc";
    for (const std::string& base : {std::string("https://nohost"), std::string("https:/"), long_host}) {
        SCOPED_TRACE(base);
        fake_service service;
        fixed_clock clock;
        const te::cloud_provider_registry providers(service.config(clock));
        te::cloud_account_state account = account_of("gp", clock);
        // The entry is put into the cache by hand with 60 seconds left, so no item request is made
        // and the address is used as it stands.
        account.url_cache["x"] = {static_cast<std::int64_t>(clock.seconds) + 60, {base, ""}};
        EXPECT_EQ(providers.find("gp").download_thumbnail(account, "x", {}, 120, 90).bytes().size(), 0u);
        test_support::temp_folder folder;
        EXPECT_FALSE(providers.find("gp").download(account, "x", te::file_path(folder / "x.jpg"), {}));
        EXPECT_TRUE(service.requests().empty());
    }
    // A failed split gives an empty result. A successful one keeps the leading slash in the path,
    // ready for a request line.
    EXPECT_FALSE(te::split_base_address("https:/"));
    EXPECT_EQ(te::split_base_address("https://h/p=x")->path, "/p=x");
}

TEST(CloudRenditions, AnItemAnswerWithoutItsAddressesFails)
{
    // An item answer must hold both addresses as texts. Each of these fails that: no base address,
    // no web page, no JSON, and a number for the base address.
    for (const char* answer : {R"({"productUrl":"https://p"})", R"({"baseUrl":"https://h/a"})", "x", R"({"baseUrl":1,"productUrl":"p"})"}) {
        SCOPED_TRACE(answer);
        fake_service service;
        service.route("GET /v1/mediaItems/x ", test_reply{200, answer});
        fixed_clock clock;
        const te::cloud_provider_registry providers(service.config(clock));
        te::cloud_account_state account = account_of("gp", clock);
        EXPECT_EQ(providers.find("gp").web_url(account, "x"), "");
        EXPECT_EQ(providers.find("gp").download_thumbnail(account, "x", {}, 1, 1).bytes().size(), 0u);
        // A failed answer leaves nothing in the cache, so the next call asks again.
        EXPECT_TRUE(account.url_cache.empty());
    }
}

// A listed item's base address is cached without a request of its own;
// its web page is the one the listing names, and an item listed without
// one is asked for it.
TEST(CloudRenditions, AListedItemHasTheWebPageOfItsListingOrOfItsOwnAnswer)
{
    fake_service service;
    const std::string with_page = R"({"id":"a","filename":"a.jpg","baseUrl":"https://elsewhere/a","productUrl":"https://photos.test/p/a"})";
    service.route("GET /v1/mediaItems?pageSize=100 ",
                  test_reply{200, R"({"mediaItems":[)" + with_page + "," + media_item("b") + "]}"});
    service.route("GET /v1/mediaItems/b ",
                  test_reply{200, R"({"baseUrl":"https://elsewhere/b","productUrl":"https://photos.test/p/b"})"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_provider_i& google = providers.find("gp");
    te::cloud_account_state account = account_of("gp", clock);
    collected got;
    ASSERT_TRUE(google.list_items(account, got.sink(), {}));
    // This answer comes from the listing without a request. For "b" the first call asks the
    // service and the second uses what that call stored.
    EXPECT_EQ(google.web_url(account, "a"), "https://photos.test/p/a");
    EXPECT_EQ(google.web_url(account, "b"), "https://photos.test/p/b");
    EXPECT_EQ(google.web_url(account, "b"), "https://photos.test/p/b");
    EXPECT_EQ(service.lines(), (std::vector<std::string>{"GET /v1/mediaItems?pageSize=100", "GET /v1/mediaItems/b"}))
        << "the page the listing named is used as it stands; the one it lacked is fetched once";
}

TEST(CloudRegistry, NamesFindProvidersInAnyCase)
{
    fixed_clock clock;
    // No identifiers are set, which leaves all the providers disabled yet still found by name.
    te::cloud_service_config config;
    config.clock = &clock;
    const te::cloud_provider_registry providers(config);
    EXPECT_STREQ(providers.find("GP").display_name(), "Google Photos");
    EXPECT_STREQ(providers.find("od").display_name(), "Microsoft OneDrive");
    EXPECT_STREQ(providers.find("Fb").display_name(), "Facebook");
    // An unknown name gives a provider called "?" and no error, so callers get a usable reference.
    // That provider is absent from `names`.
    EXPECT_STREQ(providers.find("microsoft").display_name(), "?");
    EXPECT_EQ(providers.names(), (std::map<std::string, std::string>{
                                     {"fb", "Facebook"}, {"gp", "Google Photos"}, {"od", "Microsoft OneDrive"}}));
    EXPECT_EQ(providers.find("gp").missing_identifier(), "google_photos_client_id")
        << "without identifiers a provider is disabled";
    // The token is due, so the refusal comes from the missing identifier and not from a token that
    // is still good.
    te::cloud_account_state account = account_of("gp", clock, 0);
    EXPECT_FALSE(providers.find("gp").refresh_token(account));
}

TEST(CloudAccounts, KeysLookupsAndTheListingTask)
{
    fake_service service;
    service.route("GET /v1/mediaItems?pageSize=100 ", test_reply{200, R"({"mediaItems":[)" + media_item("a") + "]}"});
    service.route("POST /v1/mediaItems:search?pageSize=100 ", test_reply{200, "{}"});
    service.route("POST /oauth2/v4/token ", test_reply{200, R"({"access_token":"t","expires_in":3600})"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_account_table accounts;
    std::array<te::cloud_account_slot, te::cloud_account_slots> slots;
    // Both slots hold the same provider and token, and their keys are left empty for `load_slots`
    // to fill in. The first has no last update; the second has one.
    slots[1] = {"", "First", "gp", "same-token", "scope", ""};
    slots[2] = {"", "Second", "gp", "same-token", "scope", "2024-01-05"};
    accounts.load_slots(slots);
    const std::string key = accounts.slots()[1].key;
    EXPECT_EQ(key, accounts.slots()[2].key) << "the same token gives the same key";
    EXPECT_EQ(key.substr(0, 3), "*gp");
    // A star, the two letters of the provider and eight more characters make 11.
    EXPECT_EQ(key.size(), 11u);
    // Two slots share the key, and the lookup returns the first of them.
    EXPECT_EQ(accounts.find(key).name, "First");

    collected got;
    // With no last update the whole library is listed by GET, and success stamps the slot with the
    // date passed in. The loaded slot has only a refresh token, which is why the token route is
    // needed.
    EXPECT_TRUE(te::list_cloud_account(accounts, providers, key, got.sink(), "2025-06-07"));
    EXPECT_EQ(accounts.slots()[1].last_update, "2025-06-07");
    EXPECT_EQ(got.pages.size(), 1u);
    EXPECT_TRUE(te::list_cloud_account(accounts, providers, key, got.sink(), "2025-06-08"));
    // The second listing is a search from 2025-06-07, the date the first one stored.
    EXPECT_NE(body_of(service.requests().back()).find(R"("startDate": { "year": 2025, "month" : 6, "day" : 7 })"),
              std::string::npos)
        << "the next listing starts at the last update";

    // The count is taken before the unknown key is tried, so the last check covers both that call
    // and the removed account.
    const std::size_t before = service.requests().size();
    EXPECT_FALSE(te::list_cloud_account(accounts, providers, "*gp00000000", got.sink(), "2025-06-09"));
    EXPECT_EQ(accounts.slots()[1].last_update, "2025-06-08") << "an unknown key changes no slot";

    accounts.find(key).name = "kept";
    // Both slots carry the key, so both are removed before it is looked up again.
    accounts.remove_account(1);
    accounts.remove_account(2);
    EXPECT_EQ(te::load_cloud_thumbnail(accounts, providers, key, "a", {}, 64, 64).bytes().size(), 0u);
    EXPECT_EQ(service.requests().size(), before) << "a removed account makes no request";
}

TEST(CloudOneDrive, RenewsWithoutASecretAndListsNothing)
{
    fake_service service;
    service.route("POST /oauth20_token.srf ", test_reply{200, R"({"access_token":"od","expires_in":3600})"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_provider_i& onedrive = providers.find("od");
    te::cloud_account_state valid = account_of("od", clock);
    // This provider gives no thumbnail and, with a valid token, sends nothing at all.
    EXPECT_EQ(onedrive.download_thumbnail(valid, "x", {}, 1, 1).bytes().size(), 0u);
    EXPECT_TRUE(service.requests().empty()) << "a valid token is not renewed";
    te::cloud_account_state due = account_of("od", clock, 100);
    collected got;
    // The listing reports failure but renews the due token first, which is the one request counted
    // below.
    EXPECT_FALSE(onedrive.list_items(due, got.sink(), {}));
    EXPECT_TRUE(got.pages.empty());
    ASSERT_EQ(service.requests().size(), 1u);
    // There is no client secret in the body; a redirect address takes its place.
    EXPECT_EQ(body_of(service.requests()[0]),
              "client_id=oid&refresh_token=r%2F1&redirect_uri=http%3A%2F%2Flocalhost%3A8119&grant_type=refresh_token");
    EXPECT_EQ(due.access_token, "od");
    EXPECT_EQ(onedrive.web_url(due, "x"), "");
}

TEST(CloudFacebook, RenewsWithItsSecretAndSetsCreatedOnly)
{
    fake_service service;
    // 60 seconds is below the limit for renewal, but nothing later in the test sends a request, so
    // one renewal is enough.
    service.route("POST /oauth/access_token ", test_reply{200, R"({"access_token":"fb","expires_in":60})"});
    service.route("GET /v1/mediaItems?pageSize=100 ",
                  test_reply{200, R"({"mediaItems":[)" + media_item("f", R"({"creationTime":"2019-05-03T10:12:30Z"})") + "]}"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_provider_i& facebook = providers.find("fb");
    te::cloud_account_state account = account_of("fb", clock, 0);
    collected got;
    // The token is due, so the renewal is the first request and the listing the second.
    ASSERT_TRUE(facebook.list_items(account, got.sink(), {}));
    EXPECT_EQ(body_of(service.requests()[0]), "client_id=fid&client_secret=fsecret&refresh_token=r%2F1&grant_type=refresh_token");
    ASSERT_EQ(got.pages.size(), 1u);
    const prop::set& properties = got.pages[0][0].properties;
    EXPECT_FALSE(properties.is_null(prop::created));
    // The same creation time sets both dates for the provider "gp", but only the first here.
    EXPECT_TRUE(properties.is_null(prop::modified));
    const std::size_t before = service.requests().size();
    EXPECT_EQ(facebook.web_url(account, "f"), "");
    EXPECT_EQ(service.requests().size(), before) << "no request for a web address";
}

TEST(CloudSecrets, TokensNeverReachTheLog)
{
    fake_service service;
    // The failing answer repeats the refresh token, so a log line quoting the answer would give it
    // away.
    service.route("POST /oauth2/v4/token ", test_reply{500, "refresh-secret-xyz"});
    fixed_clock clock;
    const te::cloud_provider_registry providers(service.config(clock));
    te::cloud_account_state account = account_of("gp", clock, 0);
    // Both tokens end in the same text, so one search of the log finds either of them.
    account.refresh_token = "refresh-secret-xyz";
    account.access_token = "access-secret-xyz";
    collected got;
    EXPECT_FALSE(providers.find("gp").list_items(account, got.sink(), {}));
    // Read after the failed listing, so that the messages about the failure are included.
    const std::string log = te::log_stream().text();
    EXPECT_EQ(log.find("secret-xyz"), std::string::npos);
    EXPECT_EQ(log.find("gsecret"), std::string::npos);
}

}  // namespace
