// self_test/rename_tests.cpp: the self-tests of renaming a file item: the
// rename keeps the extension, and it never overwrites another file.
#include "self_test/test_bodies.h"

#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/load_item_thumbnail.h"
#include "foundation/app_context.h"
#include "media/codecs.h"
#include "platform/file_system.h"
#include "platform/secret_store.h"
#include "platform/write_fs.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <memory>
#include <string>

namespace te {
namespace {

// A scratch file's name without its extension.
std::string rename_stem(const file_path& path)
{
    const std::string name(path.name().c_str());
    return name.substr(0, name.rfind('.'));
}

// "Test.jpg" copied over the scratch file `to` (which the copy may not
// replace, so it goes first).
void copy_test_jpg(const file_path& to)
{
    platform::write_fs_i& fs = platform::system_write_fs();
    (void)fs.unlink(to.str());
    if (!fs.copy(sample_path("Test.jpg").str(), to.str()).ok())
        throw self_test_failure(std::string("Test - copy: Test.jpg could not be copied to ") + to.str());
}

// The item of the file `path`, loaded into `index` as the indexer does.
std::shared_ptr<file_item> rename_load(const file_path& path, item_index_state& index)
{
    pix::codecs reader;
    auto item = load_item_thumbnail(path, index, reader);
    if (!item)
        throw self_test_failure(std::string("Test - load: ") + path.str() + " could not be loaded");
    return item;
}

}  // namespace

void test_rename()
{
    const file_path a = make_scratch_file(".jpg");
    const file_path b = make_scratch_file(".jpg");
    copy_test_jpg(a);
    (void)platform::system_write_fs().unlink(b.str());
    app_context context(std::make_unique<platform::null_secret_backend>());
    item_index_state index(context);
    const std::shared_ptr<file_item> item = rename_load(a, index);
    should_equal_bool(true, item->rename(rename_stem(b)).ok(), "can rename", "Test");
    should_equal(b.name().c_str(), item->path().name().c_str(), "renamed");
    should_equal_bool(true, platform::file_exists(b.str()), "renamed exists", "Test");
}

void test_not_overwrite_during_rename()
{
    const file_path a = make_scratch_file(".jpg");
    const file_path b = make_scratch_file(".jpg");
    copy_test_jpg(a);
    copy_test_jpg(b);
    app_context context(std::make_unique<platform::null_secret_backend>());
    item_index_state index(context);
    const std::shared_ptr<file_item> item = rename_load(a, index);
    should_equal_bool(false, item->rename(rename_stem(b)).ok(), "should not rename", "Test");
    should_equal(a.name().c_str(), item->path().name().c_str(), "not renamed");
    should_equal_bool(true, platform::file_exists(item->path().str()), "exists", "Test");
}

}  // namespace te
