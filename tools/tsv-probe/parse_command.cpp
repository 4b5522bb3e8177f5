// tools/tsv-probe/parse_command.cpp: `tsv-probe parse QUERY` prints the
// parsed query as JSON (selectors, related item, terms) on one line and its
// text form on a second line.
#include "probe.h"

#include "catalogue/search.h"

#include <cstdio>
#include <string>

namespace parse_probe {

// Without a default label, compilers can warn when a new term_kind is not handled here. A value
// outside the enumeration falls through to "unknown".
const char* kind_name(te::term_kind kind)
{
    switch (kind) {
    case te::term_kind::text: return "text";
    case te::term_kind::property: return "property";
    case te::term_kind::presence: return "presence";
    case te::term_kind::flag: return "flag";
    case te::term_kind::media: return "media";
    case te::term_kind::year: return "year";
    case te::term_kind::month: return "month";
    case te::term_kind::within_days: return "within_days";
    }
    return "unknown";
}

std::string selector_json(const te::item_selector& s)
{
    return "{\"folder\":" + probe::json_quote(s.folder.str()) + ",\"wildcard\":"
        + probe::json_quote(s.wildcard.c_str()) + ",\"recursive\":" + (s.recursive ? "true" : "false")
        + "}";
}

// Begins with a comma, so it can only follow another field: flag_json("less", true) gives
// ,"less":true. The name is not escaped and must be plain text.
std::string flag_json(const char* name, bool on)
{
    return std::string(",\"") + name + "\":" + (on ? "true" : "false");
}

// The kind opens the object because it is the one field written without a leading comma; the
// fields after it bring their own.
std::string term_json(const te::search_term& t)
{
    // Scratch space for format() below; it stays in scope until the text has been quoted into the
    // JSON.
    char value[64];
    std::string json = "{\"kind\":" + std::to_string(int(t.kind)) + ",\"kind_name\":\"" + kind_name(t.kind) + "\"";
    json += flag_json("positive", t.positive) + flag_json("approximate", t.approximate);
    json += ",\"join\":" + std::to_string(t.join);
    json += flag_json("less", t.less) + flag_json("greater", t.greater) + flag_json("equal", t.equal);
    json += ",\"open\":" + std::to_string(t.open) + ",\"close\":" + std::to_string(t.close);
    // Read for terms of every kind, so each term needs a non-null key, even one that searches
    // plain text.
    json += ",\"key\":" + probe::json_quote(t.value.key->name);
    json += ",\"value\":" + probe::json_quote(t.value.format(value, sizeof value, false, true));
    json += ",\"text\":" + probe::json_quote(t.text);
    json += ",\"media\":" + std::to_string(int(t.media)) + ",\"number\":" + std::to_string(t.number)
        + ",\"flag\":" + std::to_string(t.flag) + "}";
    return json;
}

std::string query_json(const te::search_t& q)
{
    std::string json = "{\"selectors\":[";
    // The comma goes before each element except the first, so an empty list prints as [].
    for (std::size_t i = 0; i < q.selectors.size(); ++i)
        json += (i ? "," : "") + selector_json(q.selectors[i]);
    json += "],\"related_folder\":" + probe::json_quote(q.related_folder.str());
    json += ",\"related_name\":" + probe::json_quote(q.related_name.c_str()) + ",\"terms\":[";
    for (std::size_t i = 0; i < q.terms.size(); ++i)
        json += (i ? "," : "") + term_json(q.terms[i]);
    return json + "]}";
}

int run(std::span<char*> args)
{
    // The query has to arrive as one argument: two unquoted words count as two and give the usage
    // text.
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tsv-probe parse 'QUERY'\n");
        return 2;
    }
    const te::search_t query = te::search_t::parse(args[0]);
    // The second line is rebuilt from the parsed query, not copied from the argument, so comparing
    // the two shows what the parser understood.
    std::printf("%s\n%s\n", query_json(query).c_str(), query.text().c_str());
    return 0;
}

const probe::registration reg{"parse", "'QUERY'  the parsed search as JSON, then its text form", &run};

}  // namespace parse_probe
