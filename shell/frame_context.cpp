// shell/frame_context.cpp: the parts of the main window's content made,
// attached to the frame and stopped.
#include "shell/frame_context.h"

#include "foundation/date.h"
#include "platform/user_folders.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/modal_release_wait.h"
#include "shell/search_auto_complete.h"
#include "shell/settings_values.h"
#include "shell/state_items_actions.h"
#include "ui/message_popup.h"
#include "views/media_view.h"

#include <QEvent>
#include <QObject>

namespace te {

namespace {

// What the grid reads of the browsing state.
class state_source final : public items_source_i {
public:
    // `missing` names a shown folder that no longer exists (or is empty);
    // it lives as long as the source.
    state_source(const selection_state& listing, const navigation_state& navigation, const std::string& missing)
        : m_listing(listing), m_navigation(navigation), m_missing(missing)
    {
    }
    std::span<const std::shared_ptr<item_break>> groups() const override { return m_listing.groups(); }
    bool has_items() const override { return m_listing.has_items(); }
    std::shared_ptr<drawable_item> focused_item() const override { return m_listing.focus(); }
    sort_order order() const override { return m_listing.order(); }
    bool searching() const override { return m_navigation.searching(); }
    bool answered() const override { return m_navigation.answered(); }
    // The source holds a reference to the context's string, not a copy, so a folder name set or
    // cleared there changes the text at the next call. With "/media/usb" in it the grid reads "The
    // folder /media/usb no longer exists."; with an empty string, just "Empty".
    std::string empty_text() const override
    {
        return m_missing.empty() ? "Empty" : "The folder " + m_missing + " no longer exists.";
    }

private:
    const selection_state& m_listing;
    const navigation_state& m_navigation;
    const std::string& m_missing;
};

// What the search box's suggestions read of the browsing state.
class search_places final : public search_places_i {
public:
    explicit search_places(frame_context& parts) : m_parts(parts) {}
    // Asks the navigation role of the context; current_search and navigate below go to the
    // browsing state's navigation instead, a different object with a similar name.
    folder_weights root_folders() override { return m_parts.navigation.root_folders(); }
    const item_index_state& index() override { return m_parts.run.index; }
    std::string home_folder() override { return platform::home_folder(); }
    bool show_hidden() override { return m_parts.values.hidden; }
    int this_year() override
    {
        // The conversion to a civil date can yield nothing; the year is then 0, so callers must
        // not take the result for a real year unchecked.
        const auto civil = date_t::now().to_civil();
        return civil ? civil->year : 0;
    }
    void queue_ui(std::function<void()> task) override { m_parts.state.queue_ui(std::move(task)); }
    void queue_async(std::function<void()> task) override { m_parts.state.queue_async(std::move(task)); }
    spell_checker& spelling() override { return m_parts.state.spelling(); }
    const search_t& current_search() override { return m_parts.state.navigation().search(); }
    bool navigate(const search_t& target) override { return m_parts.state.navigation().navigate(target); }

private:
    frame_context& m_parts;
};

// Pointer and key input in the render window: the media controls show
// again and stay for their idle time.
class input_notice final : public QObject {
public:
    explicit input_notice(view_state& state) : m_state(state) {}

protected:
    // Watches without consuming: the result comes from QObject::eventFilter, which returns false,
    // so the render window still handles the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            m_state.window().note_input();
            // Tests where the fade is heading, not its present value. With a target of 0 the first
            // mouse move aims it at 255 and asks for a paint; later moves find 255 and only note
            // the input, so a stream of moves does not restart the fade.
            if (m_state.fades().get(view_fade::controls).target != 255) {
                m_state.aim_fade(view_fade::controls, 255);
                m_state.request_repaint();
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    view_state& m_state;
};

}  // namespace

// Members are made in the header's order, whatever the order here. Roles given *this before later
// members exist may keep the reference but must not use those members in their constructors.
// `missing` has to precede `source`, which is bound to it.
frame_context::frame_context(frame_content::parts with, std::uint32_t seed)
    : context(with.context),
      values(with.values),
      volumes(with.volumes),
      reactions(*this),
      thumbnails(*this),
      run(with.context, with.values, std::move(with.data_folder), with.audio, with.volumes),
      state(with.context, with.values, reactions, run, run.player, run.clock, run, run.index, seed),
      source(std::make_unique<state_source>(state.selection(), state.navigation(), missing)),
      views(*this),
      navigation(*this),
      hooks(*this),
      keys(*this),
      places(std::make_unique<search_places>(*this)),
      suggestions(std::make_shared<search_auto_complete>(*places))
{
    // Only data_folder was moved out of `with` above, so cache_folder is still intact here.
    run.db.set_thumbnails_folder(std::move(with.cache_folder));
}

// `run` is declared before `state` and so would be destroyed after it; stopping in the body,
// before any member goes, is what keeps the workers off a dead state.
frame_context::~frame_context()
{
    run.stop();  // no worker may outlive the state it reads
}

// The frame pointer is set first so that roles can reach it through the context, and the actions
// exist before the grid and the viewer are handed them.
void frame_context::attach(app_frame& with)
{
    frame = &with;
    actions = std::make_unique<state_items_actions>(state, values, with.render());
    views.items().set_actions(*actions);
    views.viewer().set_actions(*actions);
    input = std::make_unique<input_notice>(state);
    // The context owns the filter; Qt drops it from the render window when it is destroyed.
    with.render().installEventFilter(input.get());
    release_wait = std::make_unique<modal_release_wait>(context, &with);
    state.playback().set_release_wait(*release_wait);
    views.attach(with);
    navigation.attach(with);
    views.make_pages(with);
    // These references let the closure name the objects themselves without capturing `this`; they
    // stay valid after attach returns.
    app_context& told = context;
    run_services& queue = run;
    notice = [&told, &queue, &with](const std::string& text) {
        // The text is captured by value because the task may run after the caller's string is
        // gone.
        queue.ui_queue.enqueue([&told, &with, text] { ui::message_box(told, &with, app_frame::title, text); });
    };
}

}  // namespace te
