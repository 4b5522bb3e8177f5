// views/edit_save.cpp: the save job of the photo editor.
#include "views/edit_save.h"

#include "media/codecs.h"
#include "media/encoders.h"
#include "metadata/file_type.h"
#include "metadata/xmp_writer.h"
#include "platform/file_system.h"
#include "platform/file_transfer.h"
#include "platform/path_parts.h"
#include "platform/staged_file.h"

#include <cerrno>
#include <exception>
#include <memory>

namespace te {

namespace {

// Saves one edited item, either by encoding a new picture or by changing only its metadata, as
// renders_picture decides. run_save is the entry point and reports failures and standard
// exceptions alike as a result. A rendered picture or a copy under another name is built in a
// temporary file in the destination's folder and then put in place, so a failed render leaves the
// old file as it was. Embedded metadata goes into the temporary file before that step, sidecar
// metadata is written after it. A metadata-only save onto the source works on the source directly.
bool embeds_xmp(const file_path& path)
{
    return file_type::find(path.name().c_str()).can_embed_xmp();
}

using saved = platform::result<void>;

// A save's failure: the text the user reads and the failed call's errno
// value (EIO where no system call failed).
saved failed(std::string why, platform::io_result failed_call = platform::io_result{EIO})
{
    return saved::failure(failed_call.error, std::move(why));
}

// A new empty hidden file in `destination`'s folder with its extension,
// closed; its path into `temp`. On failure no file is left.
platform::io_result make_temp_beside(platform::write_fs_i& fs, const file_path& destination, std::string& temp)
{
    std::unique_ptr<platform::write_file_i> file;
    const std::string folder = platform::folder_of(platform::write_target(destination.str()));
    if (const platform::io_result r = platform::create_temp_in(fs, folder, file, temp, extension_of(destination)); !r)
        return r;
    // Only the path is handed on, so the file is closed here and the encoder is given its name.
    const platform::io_result closed = file->close();
    if (!closed)
        (void)fs.unlink(temp);
    return closed;
}

// Puts `temp` in place over `destination`, with the destination's
// permission bits, owner and extended attributes when it exists; `temp`
// is gone afterwards either way.
platform::io_result put_over(platform::write_fs_i& fs, const std::string& temp, const file_path& destination)
{
    const std::string target = platform::write_target(destination.str());
    std::unique_ptr<platform::write_file_i> file;
    platform::io_result r = fs.open_existing(temp, file);
    // Each step runs only when the one before it succeeded, so r ends up with the first failure.
    // The attributes go onto the temporary file before the commit, so it already carries them when
    // it takes the destination's name.
    if (r)
        r = file->take_attributes_of(target, /*with_times=*/false);
    if (r)
        r = file->close();
    if (!r) {
        (void)fs.unlink(temp);
        return r;
    }
    return platform::commit_file(fs, temp, target);
}

// Writes the metadata into `path` (embedded, or its sidecar).
saved write_metadata(platform::write_fs_i& fs, const file_path& path, const prop::metadata_edits& edits)
{
    // With nothing to change, neither the file nor a sidecar is touched.
    if (edits.is_empty())
        return saved::success();
    const platform::result<prop::xmp_io::write_notice> r = prop::xmp_io::update(path, edits, {}, fs);
    if (!r)
        return saved::failure(r);
    return saved::success();
}

// The picture path: render, metadata, backup, rename.
saved save_picture(const save_request& q, platform::write_fs_i& fs)
{
    std::string temp;
    if (const platform::io_result r = make_temp_beside(fs, q.destination, temp); !r)
        return failed(r.text(), r);
    const file_path staged(temp);
    pix::codecs codecs;
    if (const platform::result<void> made = codecs.save_edited(q.source, staged, q.edits, q.quality, fs); !made) {
        (void)fs.unlink(temp);
        return failed("the edited picture could not be made from " + q.source.str() + ": " + made.text(), made.error());
    }
    const bool embeds = embeds_xmp(q.destination);
    if (embeds) {
        // Done before the file is put in place, so the new picture and its metadata appear
        // together and a failure here leaves the destination as it was.
        if (saved m = write_metadata(fs, staged, q.metadata); !m) {
            (void)fs.unlink(temp);
            return m;
        }
    }
    std::string backup_made;
    // A backup is made only when the source itself is about to be replaced. One that exists
    // already is left alone, so after two saves it still holds the file from before the first.
    if (q.destination == q.source && q.create_originals) {
        const std::string backup = backup_path_of(q.source).str();
        if (!platform::file_exists(backup)) {
            if (const platform::io_result r = fs.copy(q.source.str(), backup); !r) {
                (void)fs.unlink(temp);
                return failed("the backup " + backup + " could not be made: " + r.text(), r);
            }
            backup_made = backup;
        }
    }
    if (const platform::io_result r = put_over(fs, temp, q.destination); !r) {
        // backup_made is set only when this call made the copy, so an older backup survives a
        // failed save.
        if (!backup_made.empty())
            (void)fs.unlink(backup_made);
        return failed(r.text(), r);
    }
    // A sidecar goes with the destination's name, not the temporary one, so it is written last.
    return embeds ? saved::success() : write_metadata(fs, q.destination, q.metadata);
}

// The metadata path: a copy first when saving as another file.
saved save_metadata(const save_request& q, platform::write_fs_i& fs)
{
    if (q.destination == q.source)
        return write_metadata(fs, q.source, q.metadata);
    std::string temp;
    std::unique_ptr<platform::write_file_i> file;
    const std::string folder = platform::folder_of(platform::write_target(q.destination.str()));
    if (const platform::io_result r = platform::create_temp_in(fs, folder, file, temp, extension_of(q.destination)); !r)
        return failed(r.text(), r);
    if (const platform::io_result r = fs.copy_into(q.source.str(), *file, temp); !r)
        return failed(r.text(), r);
    // The same order as in save_picture: embedded metadata goes in before the commit, a sidecar is
    // written after it.
    if (embeds_xmp(q.destination)) {
        if (saved m = write_metadata(fs, file_path(temp), q.metadata); !m) {
            (void)fs.unlink(temp);
            return m;
        }
        if (const platform::io_result r = platform::commit_file(fs, temp, q.destination.str()); !r)
            return failed(r.text(), r);
        return saved::success();
    }
    if (const platform::io_result r = platform::commit_file(fs, temp, q.destination.str()); !r)
        return failed(r.text(), r);
    return write_metadata(fs, q.destination, q.metadata);
}

}  // namespace

std::string extension_of(const file_path& path)
{
    const std::string name = path.name().c_str();
    const std::size_t dot = name.rfind('.');
    // "a.tar.gz" gives ".gz"; ".hidden" gives an empty string, because a leading dot does not
    // start an extension.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

bool renders_picture(const save_request& q)
{
    // Both conditions must hold, so a save that changes only metadata does not encode the picture
    // again.
    return q.has_picture && q.edits.has_changes(q.picture_size, q.shown);
}

platform::result<void> run_save(const save_request& q, platform::write_fs_i& fs)
{
    // An exception thrown while saving becomes an ordinary failure carrying its text and EIO, so
    // the caller has one kind of error to handle.
    try {
        return renders_picture(q) ? save_picture(q, fs) : save_metadata(q, fs);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

file_path backup_path_of(const file_path& source)
{
    const std::string name = source.name().c_str();
    const std::string extension = extension_of(source);
    // "IMG.jpg" becomes "IMG.original.jpg"; a name without an extension, such as "scan", becomes
    // "scan.original".
    const std::string stem = name.substr(0, name.size() - extension.size());
    return file_path(source.folder(), stem + ".original" + extension);
}

bool can_take_picture_edits(const file_path& path)
{
    return pix::is_encoder_extension(extension_of(path));
}

file_path jpeg_beside(const file_path& source)
{
    const file_path first(source.folder(), source.name().c_str(), ".jpg");
    const std::string name = first.name().c_str();
    file_path candidate = first;
    // A free first name is used unnumbered; otherwise numbering starts at 2, and the limit on n
    // ends the search.
    for (int n = 2; platform::file_exists(candidate.str()) && n < 10000; ++n)
        candidate = file_path(source.folder(), platform::numbered_name(name, n));
    return candidate;
}

}  // namespace te
