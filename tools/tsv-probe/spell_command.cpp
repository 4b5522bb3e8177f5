// tools/tsv-probe/spell_command.cpp: `tsv-probe spell TEXT` checks the words
// of TEXT against the user's dictionary and prints one JSON line per word:
// the word, its UTF-16 position, whether it is spelt right and, when not,
// the first eight suggestions.
#include "probe.h"

#include "ui/spell_check.h"
#include "ui/spell_edit.h"

#include <QString>

#include <cstdio>

namespace spell_probe {

int run_spell(std::span<char*> args)
{
    if (args.size() != 1)
        return 2;
    const te::spell_check::dictionary_files files = te::spell_check::default_files();
    std::printf("{\"affix\":%s,\"user_words\":%s}\n", probe::json_quote(files.affix).c_str(),
                probe::json_quote(files.user_words.str()).c_str());
    te::spell_checker spelling;
    const QString text = QString::fromUtf8(args[0]);
    for (const ui::word_span span : ui::split_words(text)) {
        const std::string word = text.mid(span.first, span.end - span.first).toStdString();
        const bool correct = spelling.is_correct(word);
        std::string line = "{\"word\":" + probe::json_quote(word) + ",\"first\":" +
                           std::to_string(span.first) + ",\"correct\":" + (correct ? "true" : "false");
        if (!correct) {
            std::vector<std::string> suggestions = spelling.suggest(word);
            if (suggestions.size() > 8)
                suggestions.resize(8);
            line += ",\"suggestions\":[";
            for (std::size_t i = 0; i < suggestions.size(); ++i)
                line += (i ? "," : "") + probe::json_quote(suggestions[i]);
            line += "]";
        }
        std::printf("%s}\n", line.c_str());
    }
    return 0;
}

const probe::registration spell("spell", "TEXT   words of TEXT checked against the dictionary", run_spell);

}  // namespace spell_probe
