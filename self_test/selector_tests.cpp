// self_test/selector_tests.cpp: the self-tests of folder selectors written
// and read, of the parent of a query and of the ".original." backup name.
// Their Windows paths take their Linux form from self_test/windows_paths.h.
#include "self_test/test_bodies.h"

#include "catalogue/search.h"
#include "foundation/file_path.h"
#include "foundation/fold.h"
#include "foundation/item_selector.h"
#include "self_test/assertions.h"
#include "self_test/windows_paths.h"

#include <string>
#include <utility>

namespace te {
namespace {

struct selector_row {
    const char* text;
    // What str() must give back, which can differ from the text read: "c:\**\" loses its last
    // separator.
    const char* text_form;
    const char* folder;
    bool recursive;
    const char* wildcard;
};

// On Linux "c:\**\" and "c:/**/" are one row ("/**/"), read back as "/**".
const selector_row selector_rows[] = {
    {"c:\\", "c:\\", "c:\\", false, "*.*"},
    {"c:\\**", "c:\\**", "c:\\", true, "*.*"},
    {"c:\\**\\", "c:\\**", "c:\\", true, "*.*"},
    {"c:\\*.jpg", "c:\\*.jpg", "c:\\", false, "*.jpg"},
    {"c:\\temp\\*.jpg", "c:\\temp\\*.jpg", "c:\\temp", false, "*.jpg"},
    {"c:\\temp\\**\\*.jpg", "c:\\temp\\**\\*.jpg", "c:\\temp", true, "*.jpg"},
    {"c:\\temp\\***.jpg", "c:\\temp\\***.jpg", "c:\\temp", false, "***.jpg"},
    {"c:\\temp\\?x.jpg", "c:\\temp\\?x.jpg", "c:\\temp", false, "?x.jpg"},
};

// Checks the written form and the three parts it is made of. "c:\temp\**\*.jpg" gives the folder
// c:\temp, recursive, with *.jpg; in "***.jpg" the stars are part of the wildcard and set no
// recursion. Without a wildcard, "*.*" is expected. The wildcard has no path in it and is compared
// unconverted.
void should_parse_selector_as(const selector_row& row)
{
    item_selector selector;
    selector.parse(linux_path(row.text).c_str());
    should_equal(linux_path(row.text_form), selector.str(), "item_selector.str");
    should_equal(linux_path(row.folder), std::string(selector.folder.text().c_str()), "item_selector.folder");
    should_equal_bool(row.recursive, selector.recursive, "item_selector.is_recursive", "Test");
    should_equal(row.wildcard, selector.wildcard.c_str(), "item_selector.wildcard");
}

}  // namespace

void test_parse_selector()
{
    for (const selector_row& row : selector_rows)
        should_parse_selector_as(row);
}

void test_parent()
{
    // Each step up drops one thing: the search word after the folder, then the last folder of the
    // path, and in the third pair the wildcard while the folder stays.
    const std::pair<const char*, const char*> pairs[] = {
        {"c:\\windows circle", "c:\\windows"},
        {"c:\\windows", "c:\\"},
        {"c:\\windows\\*.png", "c:\\windows"},
    };
    for (const auto& [query, parent] : pairs) {
        // The expected path also goes through parse and text, so both sides have the same written
        // form.
        const std::string expected = search_t::parse(linux_path(parent)).text();
        should_equal(expected, search_t::parse(linux_path(query)).parent().text(), "parent");
    }
}

void test_detect_original_path()
{
    const file_path path(linux_path("c:\\temp\\test.original.jpg"));
    // Looks in the file name alone, so a folder with such a name would not count. The dots on both
    // sides are part of the search: "test.original.jpg" has them, "original.jpg" does not.
    const bool found = !str::find_folded(path.name().range(), ".original.").is_null();
    should_equal_bool(true, found, "detect original", "Test");
}

}  // namespace te
