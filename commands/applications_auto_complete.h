// commands/applications_auto_complete.h: the program list of "Open with":
// the installed programs that declare the content type of the focus
// item's extension (".jpg" without a focus item), each scored 1, one more
// when the desktop recommends it and one more for each time its exact name
// is in the recent programs list. A typed text (words split at blanks, tabs,
// line breaks, ',' and ';'; quoted runs are one word) keeps the programs
// whose name has, for every typed word, a word that starts with it (case
// ignored), with the matches highlighted; nothing typed keeps them all.
// The lines go best score first, then by their text, at most 10. The first
// line of every new result becomes the selected name; the user may choose
// another. Made afresh for each run of the command. User-interface thread.
#pragma once

#include "platform/application_registry.h"
#include "ui/suggestion_source.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace te {

class view_state;

inline constexpr std::size_t max_program_lines = 10;

class applications_auto_complete final : public ::ui::suggestion_source_i {
public:
    struct program {
        std::string id;  // the registry's id, for the start
        std::int32_t score = 0;
    };

    // The programs `registry` lists for files of extension `extension`
    // (".png"), scored with `recent_names` (oldest first, each counting
    // once). `queue_ui` runs a task later on the user-interface thread.
    applications_auto_complete(platform::application_registry_i& registry, const std::string& extension,
                               const std::vector<std::string>& recent_names,
                               std::function<void(std::function<void()>)> queue_ui);

    // The extension listed for `state`: the focus item's text from the last
    // '.' of its name, else ".jpg".
    static std::string extension_for(const view_state& state);

    // By display name, in byte order.
    const std::map<std::string, program>& handlers() const { return m_handlers; }
    // The lines for `text` (see above).
    std::vector<text_parts> matches(const std::string& text) const;

    void search(const std::string& text, std::function<void()> done) override;
    const std::vector<text_parts>& results() const override { return m_results; }
    int preferred_lines() const override { return static_cast<int>(max_program_lines); }
    bool fills_edit() const override { return false; }
    void line_chosen(const text_parts& line) override { m_selected = line.text; }
    // A double click on a line confirms the dialog.
    bool line_clicked(const text_parts* line, bool double_click) override { return line && double_click; }
    std::string empty_hint() const override { return "No program found"; }

    // The name of the line chosen last; "" none.
    const std::string& selected_name() const { return m_selected; }

private:
    std::map<std::string, program> m_handlers;
    std::function<void(std::function<void()>)> m_queue_ui;
    std::vector<text_parts> m_results;
    std::string m_selected;
};

}  // namespace te
