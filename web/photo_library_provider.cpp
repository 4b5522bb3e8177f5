// web/photo_library_provider.cpp: listing pages, item addresses,
// renditions and downloads of a REST photo library, read with RapidJSON.
#include "web/photo_library_provider.h"

#include "foundation/string_pool.h"
#include "foundation/text_codecs.h"
#include "foundation/text_format.h"
#include "metadata/property_key.h"
#include "web/renewing_provider.h"

#include "web/json_document.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace te {

namespace {

// Lists a REST photo library page by page, hands each page's items to the caller's sink, and
// fetches renditions and whole files from the base address the library gives for an item. Listing
// fills the account's address cache as it goes; thumbnails, downloads and web page addresses read
// that cache first and ask the library for the single item when the entry is absent or expired.
// The token is renewed before either path sends a request. The cache is shared between threads
// under the provider's mutex, which is not held during a request or while the sink runs.
constexpr cloud_seconds address_lifetime = 3600;

// How the two services differ.
struct library_flavour {
    // Listing and item requests go to this host, and credentials_for compares other hosts with it
    // to decide whether the token goes along.
    std::string library_host;
    bool creation_sets_modified;  // Google: Created and Modified; Facebook: Created only
    bool has_web_pages;           // Google keeps product addresses; Facebook has none
};

// A text member of `object`, or nullopt when it is absent or no text.
std::optional<std::string> text_member(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString())
        return std::nullopt;
    // The length is passed on so that a text with a NUL character inside is copied whole instead
    // of ending there.
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// The object member `name` of `object`, or null.
const rapidjson::Value* object_member(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    // The pointer leads into the parsed document and is good only while that document lives.
    return member != object.MemberEnd() && member->value.IsObject() ? &member->value : nullptr;
}

// Sets `key` from the member `name` by the key's value type; a member that
// is absent or of another JSON type sets nothing.
void set_property_from_json(const rapidjson::Value& object, const char* name, prop::set& properties,
                            const prop::key* key)
{
    // The key's type decides which JSON type is accepted, and nothing is converted between them: a
    // number written as a string leaves a real or integer property unset.
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return;
    const rapidjson::Value& value = member->value;
    switch (key->type) {
    case prop::value_type::text:
        if (value.IsString())
            properties.set_string(key, std::string(value.GetString(), value.GetStringLength()));
        return;
    case prop::value_type::real:
        if (value.IsNumber())
            properties.set_real(key, static_cast<float>(value.GetDouble()));
        return;
    case prop::value_type::integer:
        // IsInt is true just for whole numbers that fit an int. A value written as 100.0 is parsed
        // as a double and so sets nothing, while the real case above takes both 100 and 100.0.
        if (value.IsInt())
            properties.set_int(key, value.GetInt());
        return;
    case prop::value_type::date: {
        date_t date;
        if (value.IsString() && date.parse_iso(value.GetString()))
            properties.set_date(key, date);
        return;
    }
    default:
        return;
    }
}

// Fills what it can and reports nothing: a field that is absent or unreadable leaves its property
// unset and the others are still read. Camera fields come from the photo or the video object; were
// both present, the video's maker and model would be set last and stay.
void read_media_metadata(const rapidjson::Value& metadata, prop::set& properties, bool creation_sets_modified)
{
    if (const auto created = text_member(metadata, "creationTime")) {
        date_t date;
        if (date.parse_iso(created->c_str())) {
            properties.set_date(prop::created, date);
            if (creation_sets_modified)
                properties.set_date(prop::modified, date);
        }
    }
    // The sizes are read as JSON texts, not numbers, and are used as a pair: with either one
    // absent, neither dimensions nor megapixels are set.
    const auto width = text_member(metadata, "width");
    const auto height = text_member(metadata, "height");
    if (width && height) {
        const std::int32_t w = str::parse_digits(width->c_str());
        const std::int32_t h = str::parse_digits(height->c_str());
        properties.set_pair(prop::dimensions, w, h);
        // The product is made in double because two 32-bit sizes can multiply past the 32-bit
        // range. A megapixel here is 1024 * 1024 pixels, so 4000 by 3000 gives 12,000,000 /
        // 1,048,576, about 11.44.
        properties.set_real(prop::megapixels, static_cast<float>(double(w) * double(h) / 1'048'576.0));
    }
    if (const rapidjson::Value* photo = object_member(metadata, "photo")) {
        set_property_from_json(*photo, "cameraMake", properties, prop::camera_manufacturer);
        set_property_from_json(*photo, "cameraModel", properties, prop::camera);
        set_property_from_json(*photo, "focalLength", properties, prop::focal_length);
        set_property_from_json(*photo, "apertureFNumber", properties, prop::f_number);
        set_property_from_json(*photo, "isoEquivalent", properties, prop::iso);
        set_property_from_json(*photo, "exposureTime", properties, prop::exposure);
    }
    if (const rapidjson::Value* video = object_member(metadata, "video")) {
        set_property_from_json(*video, "cameraMake", properties, prop::camera_manufacturer);
        set_property_from_json(*video, "cameraModel", properties, prop::camera);
    }
}

// True when `a` and `b` name the same host and port (ASCII letters in any
// case, as host names compare).
bool same_host(std::string_view a, std::string_view b)
{
    // Folding letters by hand keeps the comparison independent of the locale. A port is compared
    // as part of the text, so a host with its port written out does not equal the same host
    // without it.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return !a.empty() && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// True when `value` holds a text (a string or a member's name, at any
// depth) longer than max_item_text_bytes. Walked with a stack of its own:
// a page is parsed iteratively, so its nesting has no bound here.
bool holds_overlong_text(const rapidjson::Value& value)
{
    std::vector<const rapidjson::Value*> pending{&value};
    while (!pending.empty()) {
        // The reference is to a value in the document, not to the vector's slot, so it stays good
        // after pop_back and while the loops below push more pointers.
        const rapidjson::Value& next = *pending.back();
        pending.pop_back();
        if (next.IsString() && next.GetStringLength() > max_item_text_bytes)
            return true;
        if (next.IsArray())
            for (const rapidjson::Value& element : next.GetArray())
                pending.push_back(&element);
        if (next.IsObject())
            for (const auto& member : next.GetObject()) {
                // Names are measured here because only the member values are pushed onto the
                // stack.
                if (member.name.GetStringLength() > max_item_text_bytes)
                    return true;
                pending.push_back(&member.value);
            }
    }
    return false;
}

// A parsed JSON object, or null for a body that is none.
std::unique_ptr<rapidjson::Document> parse_object(const std::string& body)
{
    auto document = std::make_unique<rapidjson::Document>();
    // The iterative parser keeps its state on the heap, so a deeply nested body cannot exhaust the
    // call stack as a recursive parse could.
    document->Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (document->HasParseError() || !document->IsObject())
        return nullptr;
    return document;
}

// One class serves both services: the flavour holds their differences in data, and two functions
// given by the factory build the consent address and the renewal form. All three are const and set
// at construction, so threads can read them without the mutex; the accounts' address caches are
// what the mutex is taken for.
class photo_library_provider final : public renewing_provider {
public:
    photo_library_provider(const cloud_service_config& config, const char* name, const char* display_name,
                           oauth_endpoints endpoints, std::string missing, library_flavour flavour,
                           std::function<std::string(const std::string&)> consent,
                           std::function<std::string(const cloud_account_state&)> renewal)
        : renewing_provider(config, name, display_name, std::move(endpoints), std::move(missing)),
          m_flavour(std::move(flavour)), m_consent(std::move(consent)), m_renewal(std::move(renewal))
    {
    }

    platform::result<void> list_items(cloud_account_state& account, const cloud_item_sink& sink,
                                      const cloud_date_range& range) override;
    pix::image download_thumbnail(cloud_account_state& account, const std::string& id, const prop::set& properties,
                                  int width, int height) override;
    platform::result<void> download(cloud_account_state& account, const std::string& id, const file_path& target,
                                    download_progress progress) override;
    std::string web_url(cloud_account_state& account, const std::string& id) override;

protected:
    std::string consent_address(const std::string& redirect) const override { return m_consent(redirect); }
    std::string renewal_form(const cloud_account_state& account) const override { return m_renewal(account); }

private:
    std::string library_headers(const cloud_account_state& account)
    {
        return "Content-type: application/json\n" + bearer_line(account);
    }
    // The credential line for a request to `host`: the account's token goes
    // only to the library host the configuration names; a base address
    // elsewhere (a listing names it) is fetched without it.
    std::string credentials_for(const cloud_account_state& account, const std::string& host)
    {
        return same_host(host, m_flavour.library_host) ? bearer_line(account) : std::string();
    }
    // One page's items into `sink`: how many there were. A failure, with
    // nothing delivered, for an answer that is no JSON object, whose items
    // lack a base address, or that holds more than `room` items.
    platform::result<std::size_t> add_media_items(cloud_account_state& account, const rapidjson::Value& page,
                                                  const cloud_item_sink& sink, std::size_t room);
    // The failure of a listing page of the library host with cause `why`.
    platform::result<void> listing_failure(const char* why) const
    {
        return platform::result<void>::failure(EBADMSG, m_flavour.library_host + ": " + why);
    }
    // The same failure, as add_media_items gives it.
    platform::result<std::size_t> page_failure(const char* why) const
    {
        return platform::result<std::size_t>::failure(listing_failure(why));
    }
    // The item's addresses, from the cache or the library; nullopt on
    // failure. With `page_wanted`, a cached entry without the item's page
    // (a listing that named none) is fetched again.
    std::optional<cloud_item_urls> item_urls(cloud_account_state& account, const std::string& id,
                                             bool page_wanted = false);
    // The item's base address split for a request, or why there is none.
    platform::result<base_address_parts> rendition_base(cloud_account_state& account, const std::string& id);

    const library_flavour m_flavour;
    const std::function<std::string(const std::string&)> m_consent;
    const std::function<std::string(const cloud_account_state&)> m_renewal;
};

// Works in two passes so that a page counts whole or not at all: the items are first checked and
// gathered in local lists, and only when the last one has passed are the cache and the sink
// touched. A bad element in the middle of a page therefore leaves no trace of the ones before it.
platform::result<std::size_t> photo_library_provider::add_media_items(cloud_account_state& account,
                                                                      const rapidjson::Value& page,
                                                                      const cloud_item_sink& sink, std::size_t room)
{
    const auto items = page.FindMember("mediaItems");
    // A page without the list counts as empty, not as an error, since it may still name a next
    // page. The sink is not called for it.
    if (items == page.MemberEnd())
        return std::size_t{0};
    // A page of more items than asked for is refused, not cut: what it held
    // past the page size would be missing from the account while the
    // listing reported it whole.
    if (!items->value.IsArray() || items->value.Size() > std::min(listing_page_size, m_config.max_page_items))
        return page_failure("a page that holds no list or more items than asked for");
    // A page that exactly fills the room is accepted. With 50 places left, 50 items pass and 51
    // are refused; after the 50 the room is 0, and a following page passes only if it is empty.
    if (items->value.Size() > room)
        return page_failure("more items than any library holds");
    std::vector<cloud_item_info> listed;
    std::vector<std::pair<std::string, cloud_item_urls>> addresses;  // by id
    for (const rapidjson::Value& element : items->value.GetArray()) {
        if (!element.IsObject())
            return page_failure("an item that is no object");
        static_assert(max_item_text_bytes == 65536, "the message names the bound");
        // Checked before any text is copied out of the element, so an overlong one reaches neither
        // the properties nor the cache.
        if (holds_overlong_text(element))
            return page_failure("an item with a text longer than 65536 bytes");
        const auto base = text_member(element, "baseUrl");
        if (!base)
            return page_failure("an item without a base address");
        cloud_item_info info;
        info.account_id = account.key;
        info.id = text_member(element, "id").value_or(std::string());
        info.properties.set_string(prop::id, info.id);
        info.properties.set_string(prop::cloud_account_id, account.key);
        info.properties.set_string(prop::file_name, text_member(element, "filename").value_or(std::string()));
        if (const rapidjson::Value* metadata = object_member(element, "mediaMetadata"))
            read_media_metadata(*metadata, info.properties, m_flavour.creation_sets_modified);
        // From here to the end of the loop body this name hides the parameter `page`; it holds the
        // item's web page address and stays empty for a service without such pages.
        std::string page;
        if (m_flavour.has_web_pages)
            page = text_member(element, "productUrl").value_or(std::string());
        // The id is copied here before the next line moves `info` away; the two statements cannot
        // change places.
        addresses.emplace_back(info.id, cloud_item_urls{*base, std::move(page)});
        listed.push_back(std::move(info));
    }
    {
        // The whole page is entered under one lock with one expiry, 3600 seconds from now. An id
        // already in the cache gets the newer addresses and a fresh hour.
        const std::lock_guard lock(m_mutex);
        const cloud_seconds expiry = now() + address_lifetime;
        for (auto& [id, urls] : addresses)
            account.url_cache[id] = cloud_url_entry{expiry, std::move(urls)};
    }
    // The cache is filled first, so whoever receives these items finds their addresses without
    // another request. The lock has been released by now, so a slow sink does not hold up other
    // threads that need the cache.
    sink(listed);
    return listed.size();
}

// Success means that the library gave a page without a next token; every other way out is a
// failure. Pages delivered before a failure stay with the sink, so the caller must take the
// result, not the delivered items, as the sign of a whole listing.
platform::result<void> photo_library_provider::list_items(cloud_account_state& account, const cloud_item_sink& sink,
                                                          const cloud_date_range& range)
{
    if (auto renewed = refresh(account, /*force=*/false); !renewed)
        return renewed;
    // A whole library is listed by GET with an empty body. A date range needs the search address,
    // which takes its filter as a POST body; that body is the same for each page and is built
    // once.
    const bool search = !range.is_whole_library();
    const std::string search_body = search ? media_search_body(range) : std::string();
    web_connection connection(m_config.options);
    std::string page_token;
    page_token_history tokens_seen;  // a token given again would start a loop
    std::size_t items_listed = 0;
    // The steady clock is used so that a change of the system's time neither shortens nor prolongs
    // the listing.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_config.max_listing_ms);
    for (std::size_t pages = 0; pages < m_config.max_listing_pages; ++pages) {
        // The first page is asked for whatever the limit, even 0. The time is looked at between
        // pages; a request already running is bounded by the connection's own options.
        if (pages > 0 && std::chrono::steady_clock::now() >= give_up)
            return listing_failure("a listing that outlasts its time");
        std::string path = (search ? "/v1/mediaItems:search?pageSize=" : "/v1/mediaItems?pageSize=")
            + std::to_string(listing_page_size);
        // The token is the service's own text and may hold characters with a meaning in a query,
        // so it is encoded. The first request has none.
        if (!page_token.empty())
            path += "&pageToken=" + str::url_encode(page_token);
        const auto answer = connection.send(m_flavour.library_host, path, search ? "POST" : "GET",
                                            library_headers(account), search_body);
        if (!answer || answer->status != 200)
            return answer_failure(m_flavour.library_host, answer);
        const auto page = parse_object(answer->body);
        if (!page)
            return listing_failure("a page that is no JSON object");
        // The subtraction cannot wrap below zero: add_media_items refuses a page larger than the
        // room, so items_listed stays at or under the limit. With a limit of 1000 and 950 listed,
        // the room is 50.
        const auto added = add_media_items(account, *page, sink, m_config.max_listing_items - items_listed);
        if (!added)
            return platform::result<void>::failure(added);
        items_listed += *added;
        // The const reference selects the const FindMember, so the iterator below gives read
        // access alone.
        const rapidjson::Value& fields = *page;
        const auto next = fields.FindMember("nextPageToken");
        if (next == fields.MemberEnd())
            return platform::result<void>::success();
        if (!next->value.IsString() || next->value.GetStringLength() == 0)
            return listing_failure("an empty page token");  // asking again for the first page would never end
        static_assert(max_page_token_bytes == 8192, "the message names the bound");
        if (next->value.GetStringLength() > max_page_token_bytes)
            return listing_failure("a page token longer than 8192 bytes");
        // Copied because the text belongs to `page`, which is destroyed at the end of this turn,
        // while the next turn builds its path from the token.
        page_token.assign(next->value.GetString(), next->value.GetStringLength());
        if (!tokens_seen.first_time(page_token))
            return listing_failure("a page token given before");
    }
    return listing_failure("more pages than any library has");  // a service that never ends
}

// The caller renews the token beforehand; this method uses it as it stands. Every failure becomes
// the same nullopt, so the cause is lost to the caller.
std::optional<cloud_item_urls> photo_library_provider::item_urls(cloud_account_state& account, const std::string& id,
                                                                 bool page_wanted)
{
    {
        // The lock ends with this block, before the request goes out. Two threads that miss the
        // same id may both ask the library, and the later answer replaces the earlier entry.
        const std::lock_guard lock(m_mutex);
        const auto cached = account.url_cache.find(id);
        if (cached != account.url_cache.end() && cached->second.expiry > now()
            && (!page_wanted || !cached->second.urls.product_url.empty()))
            return cached->second.urls;
    }
    web_connection connection(m_config.options);
    const auto answer = connection.send(m_flavour.library_host, "/v1/mediaItems/" + str::url_encode(id), "GET",
                                        library_headers(account), {});
    if (!answer || answer->status != 200)
        return std::nullopt;
    const auto item = parse_object(answer->body);
    if (!item || holds_overlong_text(*item))
        return std::nullopt;
    cloud_item_urls urls;
    const auto base = text_member(*item, "baseUrl");
    // A service without web pages gets an empty text that is present, so the test below passes.
    // For one with pages, an answer that lacks the address fails the call as a whole.
    const auto product = m_flavour.has_web_pages ? text_member(*item, "productUrl") : std::optional<std::string>("");
    if (!base || !product)
        return std::nullopt;
    urls.base_url = *base;
    urls.product_url = *product;
    // An item with an empty base address is still returned, as its web page may be all the caller
    // wants, but it is not cached, so the next call asks the library again.
    if (!urls.base_url.empty()) {
        const std::lock_guard lock(m_mutex);
        account.url_cache[id] = cloud_url_entry{now() + address_lifetime, urls};
    }
    return urls;
}

platform::result<base_address_parts> photo_library_provider::rendition_base(cloud_account_state& account,
                                                                            const std::string& id)
{
    // Renewal comes first because item_urls may send the token when the cache has no entry.
    if (auto renewed = refresh(account, /*force=*/false); !renewed)
        return platform::result<base_address_parts>::failure(renewed);
    const auto urls = item_urls(account, id);
    if (!urls)
        return platform::result<base_address_parts>::failure(EIO, m_flavour.library_host + ": no address for item " + id);
    auto parts = split_base_address(urls->base_url);
    if (!parts)
        return platform::result<base_address_parts>::failure(EBADMSG, m_flavour.library_host + ": a base address that is no https address");
    return std::move(*parts);
}

// Every failure gives an empty image, with no cause. The wanted size goes into the request, so the
// service does the scaling: 256 by 192 adds "=w256-h192" to the base path.
pix::image photo_library_provider::download_thumbnail(cloud_account_state& account, const std::string& id,
                                                      const prop::set&, int width, int height)
{
    const auto base = rendition_base(account, id);
    if (!base)
        return {};
    fetch_options options = m_config.options;
    // Raises the limit to at least 64 MiB (67,108,864 bytes) and leaves a larger configured one
    // alone. The options are a copy, so other requests keep their own limits.
    options.max_body = std::max<std::size_t>(options.max_body, 64 << 20);
    options.total_timeout_ms = 0;  // a rendition is a download: held to the rate floor
    web_connection connection(options);
    const auto answer = connection.send(base->host,
                                        base->path + "=w" + std::to_string(width) + "-h" + std::to_string(height),
                                        "GET", credentials_for(account, base->host), {});
    if (!answer || answer->status != 200 || answer->body.empty())
        return {};
    blob bytes;
    bytes.assign(answer->body.data(), static_cast<std::uint32_t>(answer->body.size()));
    return pix::image(std::move(bytes));
}

// Fetches from the same base address as a thumbnail, with "=d" in place of a size, and passes the
// target to the connection instead of taking the body from the answer.
platform::result<void> photo_library_provider::download(cloud_account_state& account, const std::string& id,
                                                        const file_path& target, download_progress progress)
{
    const auto base = rendition_base(account, id);
    if (!base)
        return platform::result<void>::failure(base);
    web_connection connection(m_config.options);
    const auto answer = connection.download_to_file(base->host, base->path + "=d",
                                                    credentials_for(account, base->host), {}, target,
                                                    std::move(progress));
    // The failure names the host that was asked, which the listing chose and which may not be the
    // library host.
    if (!answer || answer->status != 200)
        return answer_failure(base->host, answer);
    return platform::result<void>::success();
}

std::string photo_library_provider::web_url(cloud_account_state& account, const std::string& id)
{
    // The flavour is tested first, so a service without web pages costs neither a renewal nor a
    // request.
    if (!m_flavour.has_web_pages || !refresh(account, /*force=*/false))
        return {};
    const auto urls = item_urls(account, id, /*page_wanted=*/true);
    return urls ? urls->product_url : std::string();
}

// The renewal form of both services: the client and its secret, then the
// account's refresh token.
std::string renewal_with_secret(const oauth_endpoints& endpoints, const cloud_account_state& account)
{
    // Each value is encoded separately, so a '&' or '=' inside a secret or token stays part of its
    // value. The refresh token is read from the account at each call, so a changed one is picked
    // up.
    return "client_id=" + str::url_encode(endpoints.client_id) + "&client_secret="
        + str::url_encode(endpoints.client_secret) + "&refresh_token=" + str::url_encode(account.refresh_token)
        + "&grant_type=refresh_token";
}

}  // namespace

bool page_token_history::first_time(std::string_view token)
{
    // Keeps a digest of fixed size instead of the token, which may be up to 8192 bytes long, so
    // that a listing of many pages needs little memory. The same token always gives the same
    // digest, so a repeat is always noticed.
    std::array<std::uint8_t, sha256::digest_size> digest;
    m_sha.update(token.data(), token.size());
    m_sha.finish(digest.data());
    // insert reports false for a digest already in the set, which list_items takes as the start of
    // a loop.
    return m_digests.insert(digest).second;
}

std::string media_search_body(const cloud_date_range& r)
{
    // The values are plain integers, so nothing needs escaping. The first of March 2024 becomes
    // year 2024, month 3, day 1, without leading zeros.
    const auto day = [](std::int32_t year, std::int32_t month, std::int32_t d) {
        return "{ \"year\": " + std::to_string(year) + ", \"month\" : " + std::to_string(month)
            + ", \"day\" : " + std::to_string(d) + " }";
    };
    return "{ \"filters\": { \"dateFilter\": { \"ranges\": [ { \"startDate\": " + day(r.from_year, r.from_month, r.from_day)
        + ", \"endDate\" : " + day(r.to_year, r.to_month, r.to_day) + " } ] } } }";
}

std::optional<base_address_parts> split_base_address(std::string_view base_url)
{
    if (base_url.size() < 8)
        return std::nullopt;
    const std::string_view rest = base_url.substr(8);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash >= 100)
        return std::nullopt;
    return base_address_parts{std::string(rest.substr(0, slash)), std::string(rest.substr(slash))};
}

std::unique_ptr<cloud_provider_i> make_google_photos_provider(const cloud_service_config& config)
{
    oauth_endpoints endpoints;
    endpoints.auth_url = "https://" + config.google_auth_host + config.google_auth_path;
    endpoints.scope = config.google_scope;
    endpoints.client_id = config.google_client_id;
    endpoints.client_secret = config.google_client_secret;
    endpoints.token_host = config.google_token_host;
    endpoints.token_path = config.google_token_path;
    endpoints.redirect_path = "/oauth2/google";
    // Names the first empty setting in this order, so with both empty the client id is reported.
    // An empty text means that both are there.
    const std::string missing = config.google_client_id.empty()       ? "google_photos_client_id"
                                : config.google_client_secret.empty() ? "google_photos_client_secret"
                                                                      : "";
    // Captures a copy of the endpoints, since the provider keeps this function after the local
    // variable is gone. access_type=offline asks Google for a refresh token, and prompt=consent
    // shows the consent page again so that a repeated sign-in gets one too.
    const auto consent = [endpoints](const std::string& redirect) {
        return endpoints.auth_url + "?client_id=" + str::url_encode(endpoints.client_id) + "&redirect_uri="
            + str::url_encode(redirect) + "&scope=" + str::url_encode(endpoints.scope)
            + "&response_type=code&access_type=offline&prompt=consent";
    };
    const auto renewal = [endpoints](const cloud_account_state& account) { return renewal_with_secret(endpoints, account); };
    // The two flags say that the creation time also sets the modified date and that items have web
    // pages. The endpoints are copied into the provider.
    return std::make_unique<photo_library_provider>(config, "gp", "Google Photos", endpoints, missing,
                                                    library_flavour{config.google_library_host, true, true}, consent,
                                                    renewal);
}

std::unique_ptr<cloud_provider_i> make_facebook_provider(const cloud_service_config& config)
{
    oauth_endpoints endpoints;
    endpoints.auth_url = "https://" + config.facebook_web_host + config.facebook_auth_path;
    endpoints.client_id = config.facebook_app_id;
    endpoints.client_secret = config.facebook_app_secret;
    endpoints.token_host = config.facebook_graph_host;
    endpoints.token_path = config.facebook_token_path;
    endpoints.redirect_path = "/oauth2/facebook";
    // The redirect is received by the https listener here; the Google sign-in leaves this at its
    // default of false.
    endpoints.use_https_listener = true;
    // The library host is checked besides the id and the secret, because listing and item requests
    // have nowhere to go without it.
    const std::string missing = config.facebook_app_id.empty()       ? "facebook_app_id"
                                : config.facebook_app_secret.empty() ? "facebook_app_secret"
                                : config.facebook_library_host.empty() ? "facebook_library_host"
                                                                       : "";
    // No scope is set in these endpoints, so the address carries just the client id and the
    // redirect.
    const auto consent = [endpoints](const std::string& redirect) {
        return endpoints.auth_url + "?client_id=" + str::url_encode(endpoints.client_id) + "&redirect_uri="
            + str::url_encode(redirect);
    };
    const auto renewal = [endpoints](const cloud_account_state& account) { return renewal_with_secret(endpoints, account); };
    return std::make_unique<photo_library_provider>(config, "fb", "Facebook", endpoints, missing,
                                                    library_flavour{config.facebook_library_host, false, false},
                                                    consent, renewal);
}

}  // namespace te
