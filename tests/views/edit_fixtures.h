// tests/views/edit_fixtures.h: what the photo editor's tests share: a host
// whose worker jobs and user-interface tasks wait in queues until the test
// runs them (in any order), a browsing host that records the view it was
// asked to show, and small pictures.
#pragma once

#include "foundation/app_context.h"
#include "support/png_picture.h"
#include "views/edit_host.h"
#include "views/view_host.h"

#include <QColor>
#include <QImage>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace edit_test {

// A PNG picture of `width` x `height` in one colour.
inline pix::image picture_of(int width, int height, QColor colour = QColor(200, 120, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return test_support::png_of(image);
}

class queued_host final : public te::edit_host_i {
public:
    te::app_context run_context{std::make_unique<platform::null_secret_backend>()};
    std::optional<te::edit_item> item;
    std::deque<std::function<void()>> jobs;
    std::deque<std::function<void()>> ui_tasks;
    std::vector<int> placeholders_asked;
    bool open = false;
    int toggles = 0;
    int stops = 0;

    void post_job(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    void post_ui(std::function<void()> task) override { ui_tasks.push_back(std::move(task)); }
    // Runs every job, then every user-interface task, in posting order.
    void run_all()
    {
        while (!jobs.empty() || !ui_tasks.empty()) {
            while (!jobs.empty()) {
                auto job = std::move(jobs.front());
                jobs.pop_front();
                job();
            }
            while (!ui_tasks.empty()) {
                auto task = std::move(ui_tasks.front());
                ui_tasks.pop_front();
                task();
            }
        }
    }

    std::optional<te::edit_item> focused_item() override { return item; }
    pix::image placeholder(int kind) override
    {
        placeholders_asked.push_back(kind);
        return picture_of(64, 48, QColor(90, 90, 90));
    }
    bool media_open() const override { return open; }
    void toggle_play() override { ++toggles; }
    void stop_playing() override { ++stops; }
    void reopen() override {}
    void open_path(const te::file_path&) override {}
    bool move_focus(bool) override { return false; }
    bool create_originals() const override { return true; }
    int quality() const override { return 90; }
    void set_save_options(bool, int) override {}
    void record_features(std::uint64_t) override {}
    std::string message_format = "%s";  // every message of the editor
    std::string message_text(int) const override { return message_format; }
    QWidget* dialog_parent() override { return nullptr; }
    const te::app_context& context() override { return run_context; }
    std::shared_ptr<void> release_file() override { return nullptr; }
};

// Records the views it was asked to show; the edit view is shown.
class edit_view_host final : public te::null_view_host {
public:
    int shown = te::view_mode::edit;
    int grid_target = -1;
    int shown_view() const override { return shown; }
    void show_view(int mode) override { shown = mode; }
    void aim_fade(te::view_fade which, int target) override
    {
        if (which == te::view_fade::grid)
            grid_target = target;
    }
};

}  // namespace edit_test
