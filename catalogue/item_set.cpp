/*
 * Answers questions about a set of folders and files and checks whether an operation may run on
 * it. Lookups and lists take the folders before the files and hand out the shared items
 * themselves, not copies. The can_ checks gather the offending files, and the first rule broken
 * gives the errno value and the message. Paths for other programs are built from each item
 * together with the sidecars its properties name. Only remove_duplicates changes the set, and no
 * lock is taken while items are read.
 */
#include "catalogue/item_set.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "platform/application_registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace te {

// The extensions the picture encoders write, so the only files edited in
// place.
bool is_writable_picture(const char* name)
{
    static const char* const extensions[] = {".jpg", ".jpeg", ".jpe", ".png", ".tiff", ".tif", ".gif"};
    const std::size_t dot = find_extension(name);
    if (dot == std::string_view::npos)
        return false;
    // The whole tail from the dot is compared without regard to case, so "a.JPG" matches ".jpg"
    // while "a.jpgx" does not.
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char* e) { return str::icmp(name + dot, e) == 0; });
}

namespace {

// Content types under which disc burning programs register.
const char* const blank_media_types[] = {"x-content/blank-cd", "x-content/blank-dvd", "x-content/blank-bd"};

date_t date_of(const file_item& file)
{
    // The created property wins; the file's own created time stands in only when the property is
    // missing.
    return file.properties.get_date(prop::created, date_t(file.created));
}

bool lacks(const prop::set& properties, const prop::key* k)
{
    // lower_bound gives the first entry not ordered before k, so a key with several values, such
    // as a tag, is found at its first one. The end must be tested before the entry is read.
    const auto entry = properties.lower_bound(k);
    return entry == properties.end() || entry->key != k;
}

// Appends one reason, a paragraph of its own.
platform::result<void> refused(int error, std::string reason)
{
    return platform::result<void>::failure(error, std::move(reason));
}

using file_list = std::vector<std::shared_ptr<file_item>>;

file_list files_where(const file_list& files, bool (*test)(const file_item&))
{
    file_list out;
    std::copy_if(files.begin(), files.end(), std::back_inserter(out), [&](const auto& f) { return test(*f); });
    return out;
}

bool is_cloud_listing(const file_item& f)
{
    return f.origin == origin_cloud_listing;
}

bool is_read_only(const file_item& f)
{
    return f.read_only;
}

// The file's path, then, when asked, the sidecars its properties name.
void append_paths(const file_item& file, bool with_sidecars, std::vector<file_path>& out)
{
    static const prop::key* const sidecars[] = {prop::subtitles, prop::xmp, prop::thumbnail};
    out.push_back(file.path());
    if (!with_sidecars)
        return;
    // A sidecar property holds a name that is joined to the file's own folder. Whether the sidecar
    // exists on disk is not checked here.
    for (const prop::key* k : sidecars)
        if (!file.properties.is_null(k))
            out.emplace_back(file.folder, file.properties.get_text(k, ""));
}

}  // namespace

item_summary item_set::summary(bool include_folder_contents) const
{
    item_summary out;
    for (const auto& folder : folders) {
        // The folder itself counts as one folder and one item; its stored summary is added on top
        // only when asked for, and is whatever was last worked out for it.
        out.folders += 1;
        out.items += 1;
        if (include_folder_contents)
            out.merge(folder->summary);
    }
    for (const auto& file : files)
        out.add(file);
    return out;
}

selection_counts item_set::summarise_properties() const
{
    selection_counts counts;
    for (const auto& file : files) {
        // Each test adds 0 or 1, and one file may count under several headings.
        counts.with_duplicates += file->duplicates > 1;
        counts.with_sidecars += file->sidecar_count() > 0;
        counts.flagged_for_action += file->flag == 1;
        counts.flagged_for_delete += file->flag == 2;
        // Other kinds of file are left out of the counts below, so a document without tags does
        // not show as untagged.
        if (!is_media_kind(file->kind))
            continue;
        counts.untagged += lacks(file->properties, prop::tag);
        counts.unlocated += lacks(file->properties, prop::country);
        counts.unrated += lacks(file->properties, prop::rating);
        counts.uncredited += lacks(file->properties, prop::credit);
    }
    return counts;
}

std::vector<pix::image> item_set::thumbnails(const drawable_item* excluded) const
{
    std::vector<pix::image> out;
    for (const auto& file : files) {
        // At most six pictures are given, in file order. The test comes before the push, so files
        // without a complete thumbnail do not use up a place.
        if (out.size() == 6)
            break;
        if (file.get() != excluded && file->thumbnail.is_complete())
            out.push_back(file->thumbnail);
    }
    return out;
}

std::vector<std::shared_ptr<drawable_item>> item_set::items() const
{
    std::vector<std::shared_ptr<drawable_item>> out(folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

namespace {

// The first item of `list` for which `test` holds; null when none.
template <typename List, typename Test>
std::shared_ptr<drawable_item> first_of(const List& list, Test test)
{
    for (const auto& item : list)
        if (test(*item))
            return item;
    return nullptr;
}

// The first folder, else the first file, of `set` for which `test` holds.
template <typename Test>
std::shared_ptr<drawable_item> first_in(const item_set& set, Test test)
{
    // A folder is preferred even when a file also passes the test; the files are searched only
    // when no folder does.
    if (auto folder = first_of(set.folders, test))
        return folder;
    return first_of(set.files, test);
}

}  // namespace

std::shared_ptr<drawable_item> item_set::item_at(pix::pointi p) const
{
    // Where places overlap, the first folder in list order wins, then the first file.
    return first_in(*this, [p](const drawable_item& item) { return item.place.rounded().contains(p); });
}

std::shared_ptr<folder_item> item_set::folder_at(pix::pointi p) const
{
    for (const auto& folder : folders)
        if (folder->place.rounded().contains(p))
            return folder;
    return nullptr;
}

std::shared_ptr<drawable_item> item_set::nearest_item(pix::pointi p, const drawable_item* skipped) const
{
    // Stays null when the set is empty or holds only the skipped item.
    std::shared_ptr<drawable_item> nearest;
    double best = 0;
    const auto consider = [&](const std::shared_ptr<drawable_item>& item) {
        if (item.get() == skipped)
            return;
        const pix::recti r = item->place.rounded();
        // Distance runs from p to the centre of the item and stays squared, since only the order
        // matters. For a box from 0 to 10 across and 0 to 20 down and p at (8, 6), dx is -3, dy is
        // 4 and d is 25.
        const double dx = (r.left + r.right) / 2 - p.x;
        const double dy = (r.top + r.bottom) / 2 - p.y;
        const double d = dx * dx + dy * dy;
        // The strict comparison lets the earlier item keep a tie, so a folder beats a file at the
        // same distance.
        if (!nearest || d < best) {
            nearest = item;
            best = d;
        }
    };
    for (const auto& folder : folders)
        consider(folder);
    for (const auto& file : files)
        consider(file);
    return nearest;
}

std::shared_ptr<drawable_item> item_set::find_by_name(const char* name) const
{
    // The exact pass covers folders and files before case is ignored. With a folder "Photo" and a
    // file "photo", asking for "photo" gives the file.
    const auto exact = [name](const drawable_item& item) { return std::strcmp(item.name.c_str(), name) == 0; };
    if (auto found = first_in(*this, exact))
        return found;
    return first_in(*this, [name](const drawable_item& item) { return str::icmp(item.name, name) == 0; });
}

bool item_set::contains(const drawable_item* item) const
{
    // Identity is compared, not name or path, and a null item is never contained.
    return item && first_in(*this, [item](const drawable_item& candidate) { return &candidate == item; });
}

date_t item_set::first_date() const
{
    if (files.empty())
        return date_t();
    // Starts from a real file's date, because a default date_t would otherwise take part in the
    // minimum.
    date_t first = date_of(*files.front());
    for (const auto& file : files)
        first = std::min(first, date_of(*file));
    return first;
}

date_t item_set::last_date() const
{
    // With no files the default date_t is returned.
    date_t last;
    for (const auto& file : files)
        last = std::max(last, date_of(*file));
    return last;
}

std::vector<file_path> item_set::file_paths(bool with_sidecars) const
{
    std::vector<file_path> out;
    for (const auto& file : files)
        append_paths(*file, with_sidecars, out);
    return out;
}

std::vector<std::string> item_set::file_paths_with_sidecars() const
{
    std::vector<std::string> out;
    for (const auto& folder : folders)
        out.push_back(folder->folder.str());
    // Cloud listing files are not left out here, unlike in burn_to_disc.
    for (const file_path& path : file_paths(/*with_sidecars=*/true))
        out.push_back(path.str());
    return out;
}

void item_set::remove_duplicates(bool by_path)
{
    if (by_path) {
        // emplace leaves an existing entry alone, so the first file with a path is kept. The files
        // come back in the map's order, so their former order is lost.
        std::unordered_map<file_path, std::shared_ptr<file_item>> unique;
        for (const auto& file : files)
            unique.emplace(file->path(), file);
        files.clear();
        for (auto& [path, file] : unique)
            files.push_back(std::move(file));
        return;
    }
    struct name_size_hash {
        std::size_t operator()(const std::pair<str::cached, std::uint64_t>& k) const
        {
            return std::hash<str::cached>()(k.first) ^ std::hash<std::uint64_t>()(k.second);
        }
    };
    // Maps name and size to an index in kept, so a later duplicate can replace the earlier one
    // without moving it.
    std::unordered_map<std::pair<str::cached, std::uint64_t>, std::size_t, name_size_hash> place;
    file_list kept;
    for (const auto& file : files) {
        // kept.size() is the index a new file is about to take; for a known pair it is ignored and
        // the old index comes back. Files a (10 bytes), b (5) and another a (10) leave the second
        // a at 0 and b at 1.
        const auto [at, added] = place.emplace(std::pair(file->name, file->size), kept.size());
        if (added)
            kept.push_back(file);
        else
            kept[at->second] = file;
    }
    files = std::move(kept);
}

platform::result<void> item_set::burn_to_disc(platform::application_registry_i& programs) const
{
    std::vector<std::string> paths;
    for (const auto& folder : folders)
        paths.push_back(folder->folder.str());
    for (const auto& file : files) {
        if (file->origin == origin_cloud_listing)
            continue;
        // Sidecars go onto the disc beside their file.
        std::vector<file_path> own;
        append_paths(*file, /*with_sidecars=*/true, own);
        for (const file_path& path : own)
            paths.push_back(path.str());
    }
    // A selection of nothing but cloud listing files also ends here.
    if (paths.empty())
        return refused(ENOENT, "No files are selected");
    for (const char* type : blank_media_types) {
        const std::vector<std::string> ids = programs.programs_for(type);
        if (ids.empty())
            continue;
        // Only the first program of the first media type that has any is tried. If CD has none and
        // DVD has two, the first DVD program gets the paths, and a failed launch is reported
        // rather than passed on to the next.
        if (programs.launch(ids.front(), paths))
            return platform::result<void>::success();
        return refused(ENOEXEC, "Tessavorin cannot start the disc burning program " + ids.front() + ".");
    }
    return refused(ENOENT, "Tessavorin cannot burn discs because no disc burning program is installed.");
}

std::string item_set::describe(const std::vector<std::shared_ptr<file_item>>& list, const char* state)
{
    if (list.empty())
        return {};
    // Only the first file is named: three files from "a.jpg" with "readonly" give "a.jpg and 2
    // other items are readonly.", and one alone gives "a.jpg is readonly."
    std::string out = list.front()->name.c_str();
    if (list.size() == 1)
        out += " is ";
    else
        out += str::format(" and %d other items are ", static_cast<int>(list.size() - 1));
    return out + state + ".";
}

platform::result<void> item_set::can_modify(bool folders_allowed) const
{
    const file_list read_only = files_where(files, &is_read_only);
    const file_list cloud = files_where(files, &is_cloud_listing);
    if (!folders_allowed && !folders.empty())
        return refused(EISDIR, "Tessavorin cannot modify folders.");
    // Tested before the read-only files, so a mix of both is reported as a cloud problem.
    if (!cloud.empty())
        return refused(EPERM, describe(cloud, "in the cloud") + "\n\nTessavorin cannot modify cloud items.");
    if (read_only.empty()) {
        // Folders alone reach this point only when the caller allows them, and then count as a
        // selection.
        if (!folders.empty() || !files.empty())
            return platform::result<void>::success();
        return refused(ENOENT, "No items are selected");
    }
    return refused(EACCES, describe(read_only, "readonly"));
}

platform::result<void> item_set::can_process(const char* verb, int accepted, bool folders_allowed) const
{
    const file_list cloud = files_where(files, &is_cloud_listing);
    if (!cloud.empty())
        return refused(EPERM, describe(cloud, "in the cloud") + "\n\nTessavorin cannot " + verb + " cloud items.");
    // Any other value of accepted skips the check of kinds. Each wider value adds to the one
    // before: photos, then videos, then audio.
    if (accepted == accept_photos || accepted == accept_photos_and_videos || accepted == accept_media) {
        file_list unsupported;
        for (const auto& file : files)
            if (!(file->kind == file_kind::photo ||
                  (accepted != accept_photos && file->kind == file_kind::video) ||
                  (accepted == accept_media && file->kind == file_kind::audio)))
                unsupported.push_back(file);
        if (!unsupported.empty())
            return refused(ENOTSUP, describe(unsupported, "not supported"));
    }
    if (!folders_allowed && !folders.empty())
        return refused(EISDIR, std::string("Tessavorin cannot ") + verb + " folders.");
    // An empty set passes, and read-only files are not refused, since this check covers work that
    // can_modify does not.
    return platform::result<void>::success();
}

platform::result<void> item_set::can_modify_images() const
{
    const file_list read_only = files_where(files, &is_read_only);
    const file_list cloud = files_where(files, &is_cloud_listing);
    // The name decides here, not the file's kind, so a photo in a format without an encoder is
    // refused.
    const file_list unsupported = files_where(files, [](const file_item& f) { return !is_writable_picture(f.name); });
    if (!unsupported.empty())
        return refused(ENOTSUP, describe(unsupported, "not supported")
                                    + "\n\nTessavorin can only modify JPG, TIF, GIF and PNG image files.");
    if (!read_only.empty())
        return refused(EACCES, describe(read_only, "readonly"));
    if (!folders.empty())
        return refused(EISDIR, "Tessavorin cannot modify folders.");
    // Reached only without folders, so a set of folders alone gets the folder message instead of
    // this one.
    if (files.empty())
        return refused(ENOENT, "No files are selected");
    if (!cloud.empty())
        return refused(EPERM, describe(cloud, "in the cloud") + "\n\nTessavorin cannot modify cloud items.");
    return platform::result<void>::success();
}

}  // namespace te
