// views/edit_saving.cpp: the photo editor's saves and their dialogs: the
// check of the destination, the save job run on a worker while a busy
// pop-up waits, the four ways to start a save, the save options and the
// question asked on leaving with unsaved changes.
#include "views/edit_view.h"

#include "metadata/file_type.h"
#include "platform/event.h"
#include "ui/choices.h"
#include "ui/close.h"
#include "ui/dialog_buttons.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/modal_loop.h"
#include "ui/save_file_dialog.h"
#include "ui/sliders.h"
#include "ui/title.h"
#include "views/edit_host.h"
#include "views/edit_panel.h"
#include "views/edit_save.h"
#include "views/edit_state.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace te {

namespace {

// Takes the editor's current values through to a finished write. Each way of saving first asks
// check_destination, which may answer with a different path, and hands that answer to save. There
// the values are copied into a save_request on the calling thread, a posted job runs it, and a
// modal loop waits for the job's event. The user is told of problems inside these two methods, so
// to their callers a failed result only means stop.
constexpr char program_name[] = "Tessavorin";
constexpr int message_invalid_name = 0;
constexpr int message_cannot_save = 2;
constexpr int popup_width = 360;

// `text` with each "%s" in turn replaced by the next of `values`.
std::string fill(std::string text, std::initializer_list<std::string> values)
{
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        // Values left over once the placeholders run out are dropped; placeholders left over stay
        // in the text.
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%s" inside a file name stays plain
        // text: "%s: %s" with "a%s" and "x" becomes "a%s: x".
        at += value.size();
    }
    return text;
}

}  // namespace

// Compares with the loaded properties instead of keeping a flag, so a value typed back to what it
// was counts as no change. Without a loaded photo the metadata decides alone.
bool edit_view::has_modifications() const
{
    const bool metadata = !m_state.metadata_edits_from(m_properties).is_empty();
    if (photo_loaded())
        return metadata || m_state.edits.has_changes(picture_size(), m_state.shown);
    return metadata;
}

// Gives the path to write to, or a failure: EINVAL for an unusable name, ECANCELED when the JPEG
// offer is declined. Callers must go on with the returned path, not their own, since the offer can
// change it.
platform::result<file_path> edit_view::check_destination(const file_path& destination)
{
    QWidget* parent = m_edit_host.dialog_parent();
    if (!destination.is_valid()) {
        const std::string why = fill(m_edit_host.message_text(message_invalid_name), {destination.name().c_str()});
        ui::message_box(m_edit_host.context(), parent, program_name, why);
        return platform::result<file_path>::failure(EINVAL, why);
    }
    // Only a changed picture needs an encoder for the extension; a change of metadata alone passes
    // here with a file of any type.
    if (!photo_loaded() || !m_state.edits.has_changes(picture_size(), m_state.shown)
        || can_take_picture_edits(destination))
        return destination;
    ui::messge_popup popup(m_edit_host.context(), parent);
    ui::control_host& h = popup.host();
    popup.show_controls({std::make_shared<ui::Title>(h, 53, "Save Changes"),
                         std::make_shared<ui::Images>(h, m_picture,
                                                      fill("Tessavorin cannot crop, rotate or color to %s files. You "
                                                           "can save the file as a JPEG?",
                                                           {extension_of(destination)})),
                         std::make_shared<ui::OkCancel>(h, "As &JPEG")},
                        popup_width);
    if (popup.run_modal() != ui::id_ok)
        return platform::result<file_path>::failure(ECANCELED, "the user would not save it as JPEG");
    return jpeg_beside(destination);
}

// Returns when the job has ended or the program is closing. The request is filled before the job
// is posted, so the worker never reads m_state or other members of the view.
platform::result<void> edit_view::save(const file_path& destination)
{
    ui::messge_popup popup(m_edit_host.context(), m_edit_host.dialog_parent());
    popup.show_busy(53, fill("Saving %s", {destination.name().c_str()}));
    // Kept in a named variable so that it lives until save returns, past the end of the job; an
    // unnamed result would be dropped at once, before the job is even posted.
    const std::shared_ptr<void> released = m_edit_host.release_file();

    save_request request;
    request.source = m_file;
    request.destination = destination;
    request.metadata = m_state.metadata_edits_from(m_properties);
    request.edits = m_state.edits;
    request.has_picture = photo_loaded();
    request.picture_size = picture_size();
    request.shown = m_state.shown;
    request.create_originals = m_edit_host.create_originals();
    request.quality = m_edit_host.quality();

    // The job owns its copies; the result comes back with the event.
    struct outcome_box {
        std::mutex lock;
        platform::result<void> outcome;
        // Manual reset keeps the event set after the loop has waited on it, so the try_wait below
        // still sees that the job is done.
        platform::event done{platform::reset_mode::manual};
    };
    // Shared by this call and the job because either may finish last: when the program closes,
    // save returns first and the job still has a live box to write its outcome to.
    auto box = std::make_shared<outcome_box>();
    m_edit_host.post_job([box, request] {
        platform::result<void> outcome = run_save(request);
        {
            std::lock_guard hold(box->lock);
            box->outcome = std::move(outcome);
        }
        // Set only after the outcome is stored, so whoever sees the event also finds the final
        // outcome.
        box->done.set();
    });
    ui::modal_loop_of(m_edit_host.context()).run(box->done);
    if (!box->done.try_wait())  // the program is closing; the job goes on with its own copies
        return platform::result<void>::failure(ECANCELED, "the program closed before the save ended");
    platform::result<void> outcome;
    {
        std::lock_guard hold(box->lock);
        outcome = box->outcome;
    }
    if (!outcome) {
        popup.show_message(7, program_name,
                           fill(m_edit_host.message_text(message_cannot_save), {destination.str(), outcome.text()}));
        return outcome;
    }
    // Collects what this save used as bit flags. A photo with a new title and a crop gives
    // feature_metadata and feature_picture together, while a photo saved without changes gives 0.
    std::uint64_t features = 0;
    if (request.has_picture) {
        if (!request.metadata.is_empty())
            features |= feature_metadata;
        if (renders_picture(request))
            features |= feature_picture;
    } else if (m_edit_host.media_open()) {
        features |= m_kind == int(file_kind::video) ? feature_video : feature_audio;
    }
    m_edit_host.record_features(features);
    return platform::result<void>::success();
}

void edit_view::save_and_close()
{
    const std::optional<edit_item> item = m_edit_host.focused_item();
    const platform::result<file_path> destination = check_destination(item ? item->path : file_path());
    // The || stops at a failed check, so save runs, and the path is read, only when there is one.
    if (!destination || !save(*destination))
        return;  // the user was told why
    if (m_host.shown_view() != view_mode::items)
        m_host.show_view(view_mode::items);
    m_edit_host.reopen();
}

void edit_view::save_as()
{
    file_path offered = m_file;
    if (!can_take_picture_edits(offered))
        offered = file_path(offered.folder(), offered.name().c_str(), ".jpg");
    const std::optional<file_path> chosen = ui::save_file_dialog(offered, m_edit_host.dialog_parent());
    if (!chosen)
        return;
    const platform::result<file_path> destination = check_destination(*chosen);
    if (!destination || !save(*destination))
        return;  // the user was told why
    if (m_host.shown_view() != view_mode::items)
        m_host.show_view(view_mode::items);
    // Opens the path that was written, which is not the chosen one when the user accepted a JPEG
    // instead.
    m_edit_host.open_path(*destination);
}

void edit_view::save_and_move(bool next)
{
    // Without changes nothing is written and the focus just moves. With changes, a failed or
    // declined save keeps the focus where it is, so the edits are not lost by moving on.
    if (has_modifications()) {
        const platform::result<file_path> destination = check_destination(m_file);
        if (!destination || !save(*destination))
            return;  // the user was told why
    }
    (void)m_edit_host.move_focus(next);
}

void edit_view::save_options()
{
    // The controls work on these two locals, and the host gets the values only once the pop-up is
    // gone. The result of run_modal is ignored, so they are stored however the pop-up was closed.
    bool create_originals = m_edit_host.create_originals();
    int quality = m_edit_host.quality();
    {
        ui::messge_popup popup(m_edit_host.context(), m_edit_host.dialog_parent());
        ui::control_host& h = popup.host();
        popup.show_controls(
            {std::make_shared<ui::Title>(h, 40, "Save Options"),
             std::make_shared<ui::Check>(
                 h, "When overwriting a photo with irreversible changes make an original backup copy", create_originals),
             std::make_shared<ui::Label>(h, "JPEG Save Quality"), std::make_shared<ui::Slider>(h, quality, 0, 100),
             std::make_shared<ui::Close>(h)},
            400);
        (void)popup.run_modal();
    }
    m_edit_host.set_save_options(create_originals, quality);
}

// True means that changes remain and the caller should stay in the editor; cancel() relies on
// this. An answer other than save or abort leaves the state untouched and so returns true.
bool edit_view::prompt_unsaved_changes()
{
    if (!has_modifications())
        return false;
    // Lives outside the block so that the question's pop-up is destroyed before check_destination
    // or save opens one of its own.
    int answer = ui::result_open;
    {
        ui::messge_popup popup(m_edit_host.context(), m_edit_host.dialog_parent());
        ui::control_host& h = popup.host();
        popup.show_controls({std::make_shared<ui::Title>(h, 53, "Changes"),
                             std::make_shared<ui::Images>(h, m_picture,
                                                          fill("%s has modifications", {m_file.name().c_str()})),
                             std::make_shared<ui::save_buttons>(h)},
                            popup_width);
        answer = popup.run_modal();
    }
    if (answer == ui::id_ok) {
        if (const platform::result<file_path> destination = check_destination(m_file); destination)
            (void)save(*destination);  // a failure was shown; the changes stay for another try
    } else if (answer == ui::id_abort) {
        // Nothing is kept: the values are those of the item again.
        m_state.load(m_properties, picture_size(), m_state.shown);
        if (m_panel)
            m_panel->refresh();
        edits_changed();
    }
    return has_modifications();
}

}  // namespace te
