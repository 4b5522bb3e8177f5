// Tests of the JSON value tree: kinds, member look-up, repeated names, what
// survives an error, and documents read from files.
#include "foundation/json_reader.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = te::util::json;

// Parses texts into a tree of values and checks what a caller finds there through operator[] and
// member_array(). Look-ups never fail: whatever is missing or of another kind reads as an empty
// value or an empty array. The same leniency holds for broken input, where the part built before
// the error stays readable. Callers who need the error itself feed a json::State and ask for its
// outcome.
TEST(JsonReader, ReadsEveryKind)
{
    const json::value root = json::parse(
        R"({"i": -7, "r": 2.5, "s": "t\u00e9xt", "b": true, "f": false, "o": {"x": 1}, "a": [1, 2.5, "s", true], "n": null})");
    ASSERT_EQ(root.kind, json::kind_object);
    EXPECT_EQ(root["i"].kind, json::kind_integer);
    EXPECT_EQ(root["i"].integer, -7);
    EXPECT_EQ(root["r"].kind, json::kind_real);
    EXPECT_EQ(root["r"].real, 2.5);
    EXPECT_EQ(root["r"].integer, 0);  // a real never sets the integer
    EXPECT_EQ(root["s"].text, "t\xC3\xA9xt");
    EXPECT_TRUE(root["b"].boolean);
    EXPECT_EQ(root["f"].kind, json::kind_boolean);
    EXPECT_FALSE(root["f"].boolean);
    EXPECT_EQ(root["o"]["x"].integer, 1);
    EXPECT_EQ(root["n"].kind, json::kind_none);  // null makes no member
    EXPECT_EQ(root.members.count("n"), 0u);

    const auto& items = root.member_array("a");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, json::kind_integer);
    EXPECT_EQ(items[1].kind, json::kind_real);
    EXPECT_EQ(items[2].kind, json::kind_string);
    EXPECT_EQ(items[3].kind, json::kind_boolean);
}

TEST(JsonReader, MembersMatchWithoutLetterCase)
{
    const json::value root = json::parse(R"({"Path": "x"})");
    for (const char* name : {"Path", "path", "PATH"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(root[name].text, "x");
    }
}

TEST(JsonReader, MissingMembersChainToTheEmptyValue)
{
    const json::value root = json::parse(R"({"personal": {"path": "/home/a/Dropbox"}, "list": 5})");
    EXPECT_EQ(root["personal"]["path"].text, "/home/a/Dropbox");
    // "business" is absent already, so each further look-up is made on an empty value and yields
    // an empty one again.
    const json::value& missing = root["business"]["path"]["deeper"];
    EXPECT_EQ(missing.kind, json::kind_none);
    EXPECT_EQ(missing.text, "");
    EXPECT_EQ(missing.integer, 0);
    EXPECT_TRUE(root.member_array("nothing").empty());
    EXPECT_TRUE(root.member_array("list").empty());  // not an array
    EXPECT_EQ(root["list"]["x"].kind, json::kind_none);  // not an object
    EXPECT_EQ(json::parse("[1]")["a"].kind, json::kind_none);
}

// Names that differ only in letter case are one member, so "A":2 overwrites the 1 of "a". The
// first value fixes the kind: a later 5 does not turn the string "x" into an integer.
TEST(JsonReader, RepeatedNameWritesIntoTheFirstMember)
{
    const json::value same = json::parse(R"({"a":1,"A":2})");
    EXPECT_EQ(same.members.size(), 1u);
    EXPECT_EQ(same["a"].integer, 2);

    const json::value mixed = json::parse(R"({"a":"x","a":5})");
    EXPECT_EQ(mixed["a"].kind, json::kind_string);
    EXPECT_EQ(mixed["a"].text, "x");
}

TEST(JsonReader, KeepsWhatWasBuiltBeforeAnError)
{
    // The text stops right after the digit. A number is complete only when another byte follows,
    // so "a" never becomes a member, unlike the string below, which its quote completes.
    const json::value open_number = json::parse(R"({"a":1)");
    EXPECT_EQ(open_number.kind, json::kind_object);
    EXPECT_EQ(open_number.members.count("a"), 0u);

    const json::value open_string = json::parse(R"({"a":"x")");
    EXPECT_EQ(open_string["a"].text, "x");

    // Reading ends inside the bad keyword, so "c" is never reached although its own text is valid.
    const json::value broken = json::parse(R"({"a":[1,2],"b":tru,"c":3})");
    EXPECT_EQ(broken.member_array("a").size(), 2u);
    EXPECT_EQ(broken["c"].kind, json::kind_none);

    EXPECT_EQ(json::parse("\xEF\xBB\xBF{\"a\":1}").kind, json::kind_none);  // UTF-8 signature
    EXPECT_EQ(json::parse("42").kind, json::kind_none);
    EXPECT_EQ(json::parse("").kind, json::kind_none);
}

TEST(JsonReader, TwentyFirstNestedArrayIsAddedEmpty)
{
    // Follows the first element of each array and counts the arrays passed. An empty array has no
    // front() to step into, so it is counted and ends the walk.
    const auto depth_of = [](const json::value& root) {
        int depth = 0;
        for (const json::value* v = &root; v->kind == json::kind_array; ++depth) {
            if (v->elements.empty())
                return depth + 1;
            v = &v->elements.front();
        }
        return depth;
    };
    json::State twenty;
    EXPECT_TRUE(twenty.feed(std::string(20, '[') + "1" + std::string(20, ']')));
    EXPECT_EQ(depth_of(twenty.root()), 20);

    json::State deeper;
    // The innermost array is in the tree before the parser refuses it, so the walk finds 20 arrays
    // and an empty 21st, while the 1 is never read.
    EXPECT_FALSE(deeper.feed(std::string(21, '[') + "1" + std::string(21, ']')));
    EXPECT_EQ(deeper.outcome().text(), "json: nesting deeper than 20 containers");
    EXPECT_EQ(depth_of(deeper.root()), 21);
}

// The copy is read after the original is destroyed, so it must own its nested members and
// elements.
TEST(JsonReader, CopiesAreDeep)
{
    json::value copy;
    {
        const json::value original = json::parse(R"({"a":{"b":[1,{"c":"d"}]}})");
        copy = original;
    }
    EXPECT_EQ(copy["a"].member_array("b")[1]["c"].text, "d");
}

TEST(JsonReader, ReadsFilesInChunks)
{
    test_support::temp_folder folder;
    // Larger than one 64 KiB chunk, with a string that straddles the border.
    const std::string padding(70'000, 'p');
    // The string starts at byte 9 and runs to about byte 70,009, past the border at 65,536. The
    // member after it shows that parsing goes on in the second chunk.
    const std::string path = folder.write("doc.json", R"({"pad": ")" + padding + R"(", "end": true})");
    const json::value root = json::parse_file(te::file_path(path));
    EXPECT_EQ(root["pad"].text, padding);
    EXPECT_TRUE(root["end"].boolean);
    // A file that is missing gives the same empty value as an empty text, so this call does not
    // tell the two apart.
    EXPECT_EQ(json::parse_file(te::file_path(folder / "missing.json")).kind, json::kind_none);
}

}  // namespace
