// metadata/xmp_sidecar.cpp: ".xmp" sidecar files read, written whole and
// found beside the files they describe.
#include "metadata/xmp_sidecar.h"

#include "foundation/file_path.h"
#include "metadata/file_source.h"
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_edit.h"
#include "metadata/xmp_write_support.h"
#include "platform/file_system.h"
#include "platform/staged_file.h"

#include <algorithm>
#include <cerrno>

namespace prop::xmp_io {

namespace {

// Sidecars are small text files; a larger one is not read (nor replaced).
constexpr std::uint64_t max_sidecar_size = 16 * 1024 * 1024;

// The sidecar's present packet into `xmp` by `parse`, as load_sidecar says.
platform::result<void> load_sidecar_by(const std::string& path, _Xmp* xmp, bool (*parse)(_Xmp*, std::string_view))
{
    using loaded = platform::result<void>;
    const te::file_source file(path);
    if (!file.is_open()) {
        if (!platform::file_exists(path))
            return loaded::success();
        return loaded::failure(EIO, "the sidecar " + path + " cannot be read");
    }
    if (file.size() == 0)
        return loaded::success();
    if (file.size() > max_sidecar_size)
        return loaded::failure(EFBIG, "the sidecar " + path + " is too large to be an XMP sidecar");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    if (!file.read(0, bytes))
        return loaded::failure(EIO, "the sidecar " + path + " cannot be read");
    if (!parse(xmp, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return loaded::failure(EBADMSG, "the sidecar " + path + " is not valid XMP");
    return loaded::success();
}

}  // namespace

// The sidecar's present packet into `xmp`: empty for a missing or empty
// file; a failure with the reason when it exists but cannot be read (EIO),
// is too large (EFBIG) or cannot be parsed (EBADMSG).
platform::result<void> load_sidecar(const std::string& path, _Xmp* xmp)
{
    return load_sidecar_by(path, xmp, &parse_packet);
}

// Writes `edits` into the sidecar file `sidecar` itself.
written write_sidecar(const std::string& sidecar, const metadata_edits& edits, const write_options& options,
                      platform::write_fs_i& fs)
{
    if (!platform::check_replaceable(platform::write_target(sidecar)))
        return refused(EACCES, "the sidecar " + sidecar + " is read-only");
    const xmp_ptr xmp(exempi::xmp_new_empty());
    if (!xmp)
        return refused(ENOMEM, toolkit_error("no XMP object"));
    // Parsed as written: what the edit does not name stays as it was.
    if (const platform::result<void> loaded = load_sidecar_by(sidecar, xmp.get(), &parse_as_written); !loaded)
        return written::failure(loaded);
    apply_edits(xmp.get(), edits, options);
    auto text = serialise(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER);
    if (!text)
        return refused(EINVAL, "the sidecar packet could not be serialised (" + text.text() + ")");
    put_back_as_written(*text, /*keep_length=*/false);
    if (const platform::io_result r = platform::write_whole_file(fs, sidecar, text->data(), text->size()); !r)
        return failure_of("the sidecar could not be written", r);
    return write_notice{};
}

std::vector<te::file_path> sidecars_beside(const te::file_path& path)
{
    const std::string name = path.name().c_str();
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::vector<te::file_path> found;
    for (const std::string& candidate : {stem + ".xmp", stem + ".XMP", name + ".xmp", name + ".XMP"}) {
        const te::file_path sidecar(path.folder(), candidate);
        if (candidate == name || std::find(found.begin(), found.end(), sidecar) != found.end())
            continue;
        if (platform::file_exists(sidecar.str()))
            found.push_back(sidecar);
    }
    return found;
}

te::file_path sidecar_of(const te::file_path& path)
{
    return te::file_path(path.folder(), std::string(path.name().c_str()), "xmp");
}

}  // namespace prop::xmp_io
