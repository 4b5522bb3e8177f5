// The map module loader: where the module is missing, is not a library or
// lacks its entry, maps show the fallback text and nothing else changes.
// (Loading the real module is tests/map_gl's.)
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "ui/control_host.h"
#include "ui/map_control.h"
#include "ui/map_module.h"
#include "web/map_scripts.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace map_module_test {

// The file of a shared library this suite maps (zlib): a library without
// the module's entry.
std::string library_without_entry()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&zlibVersion), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

TEST(MapModule, TheProgramLooksInItsLibFolderThenBesideItself)
{
    EXPECT_EQ(ui::map_module_paths("/opt/t/bin"),
              (std::vector<std::string>{"/opt/t/bin/../lib/tessavorin/modules/libtessavorin-map.so",
                                        "/opt/t/bin/libtessavorin-map.so"}));
}

TEST(MapModule, WithoutAUsableModuleTheMapIsTheFallback)
{
    // As root the loader is reached only with the engine's sandbox off.
    test_support::scoped_env env;
    env.set("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const test_support::temp_folder folder;
    const std::string not_a_library = folder.write("libtessavorin-map.so", "not a library\n");
    const std::string zlib = library_without_entry();
    ASSERT_FALSE(zlib.empty());
    const struct {
        const char* name;
        std::vector<std::string> paths;
    } cases[] = {
        {"no paths", {}},
        {"missing", {folder / "lib/libtessavorin-map.so", folder / "none.so"}},
        {"not a library", {not_a_library}},
        {"no entry", {zlib}},
    };
    te::map_service service;
    service.script_address = "https://maps.example.org/maps/api/js";
    service.key = "key";
    ASSERT_TRUE(service.usable());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::map_module maps(c.paths);
        ui::control_host host;
        for (int attempt = 0; attempt < 2; ++attempt) {  // the second asks the remembered answer
            std::unique_ptr<ui::map_page_i> page = ui::make_map_page(&maps, host, service);
            EXPECT_FALSE(page);
            const ui::map_control map(std::move(page), 50.0, 14.0);
            EXPECT_FALSE(map.available());
        }
    }
    ui::control_host host;
    EXPECT_FALSE(ui::make_map_page(nullptr, host, service)) << "a run without a map maker";
}

}  // namespace map_module_test
