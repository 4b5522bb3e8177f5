// tests/metadata/writer_checks.cpp: helpers of the writer tests.
#include "writer_checks.h"

#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/image.h"

#include "support/exiftool.h"
#include "support/run_program.h"

#include <filesystem>
#include <algorithm>
#include <sstream>

namespace writer_checks {

std::string copy_fixture(const test_support::temp_folder& dir, const std::string& name)
{
    const std::string to = dir / name;
    // Throws when the fixture is missing or `dir` already holds a file of that name, so a fresh
    // copy needs its own folder for each case.
    std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/" + name, to);
    return to;
}

prop::set read_back(const std::string& path)
{
    // The scan's result is dropped: a caller learns of a failed read only from the properties
    // absent from the set.
    pix::codecs c;
    pix::image picture;
    prop::set set;
    (void)c.scan_metadata(te::file_path(path), picture, set);
    return set;
}

std::string exiftool_xml(const std::string& path)
{
    return test_support::exiftool({"-X", "-a", "-n", path}).text;
}

std::vector<std::string> exiftool_fields(const std::string& path, const std::vector<std::string>& changed)
{
    std::istringstream lines(test_support::exiftool({"-a", "-G1", "-s", "-n", path}).text);
    std::vector<std::string> fields;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[System]"))
            continue;
        // "[Group]   Name   : value": the group and name, blanks squeezed.
        std::istringstream words(line);
        std::string group;
        std::string name;
        words >> group >> name;
        // Only the comparison uses the squeezed form, and it must match whole: "[ASF] Author"
        // drops that field, a bare "Author" drops nothing. Kept lines stay as exiftool printed
        // them.
        if (std::find(changed.begin(), changed.end(), group + " " + name) == changed.end())
            fields.push_back(line);
    }
    return fields;
}

std::string exif_value(const std::string& xml, const std::string& tag)
{
    // Matches a bare start tag only, so an element with attributes counts as "(none)", while an
    // empty one gives an empty text.
    const std::string open = "<" + tag + ">";
    const auto start = xml.find(open);
    if (start == std::string::npos)
        return "(none)";
    const auto from = start + open.size();
    // The search starts after the opening tag, and the difference is the text's length:
    // "<ASF:Author>" found at 100 puts `from` at 112, and a closing tag at 120 leaves 8
    // characters. XML escapes stay as they are.
    return xml.substr(from, xml.find("</" + tag + ">", from) - from);
}

std::string ffmpeg_errors(const std::string& path)
{
    const auto out = test_support::run_program({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    // A failure with nothing printed must not pass for a clean file: status 1 gives "exit 1: ",
    // which is not empty.
    return out.status == 0 ? out.text : "exit " + std::to_string(out.status) + ": " + out.text;
}

std::string ffmpeg_tag(const std::string& path, const std::string& tag)
{
    return test_support::run_program({"ffprobe", "-v", "error", "-show_entries", "format_tags=" + tag, "-of",
                                      "default=nw=1:nk=1", path}).text;
}

std::string frame_digests(const std::string& path)
{
    const auto out = test_support::run_program({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "framemd5", "-"});
    std::istringstream lines(out.text);
    std::string digests;
    // The lines starting with '#' are framemd5's header. The rest hold each frame's timestamps and
    // size beside its digest, so a shift in timing shows as well.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            digests += line + "\n";
    return digests;
}

prop::metadata_edits edits_with_title(const std::string& title)
{
    prop::metadata_edits edits;
    edits.values.set_string(prop::title, title);
    return edits;
}

prop::metadata_edits setting(const prop::key* k, const std::string& text)
{
    prop::metadata_edits edits;
    edits.values.set_string(k, text.c_str());
    return edits;
}

prop::metadata_edits removing(const prop::key* k)
{
    prop::metadata_edits edits;
    // The "-" only marks the property as removed and need not equal the old value. For prop::tag
    // the text matters: it names the one tag to take out.
    edits.removed.set_string(k, "-");
    return edits;
}

}  // namespace writer_checks
