// option_table.h - command lines read against a program's table of options, and the usage
// text made from it: shared by the demo, the headless runner and the option-document writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One option as its program's table lists it, the one place its words are written. The
// parser knows the option names only from the table and the usage text is made from it;
// so are the OPTIONS sections of the manual pages (at build time) and the README's option
// tables (tools/optiondoc).
//
// The manual text is read as plain text with two marks: `literal` (what is typed as it
// stands: options, files, words of the trace; bold in a manual page, code in the README)
// and *name* (a value to put in: italic). Outside the marks, ". " ends a sentence.
struct OptionInfo {
    int id;              // what the program's parser acts on
    const char *name;    // "--display"
    const char *value;   // the value's name in the usage ("N"); nullptr: the option takes none
    const char *help;    // what the usage says of it, one paragraph
    const char *manual;  // what the manual page and the README say of it, one paragraph
};

// One word of a command line, "--name value" or "--name=value": the name, and the value
// when it came after '=' (then the result is true).
bool SplitOptionWord(std::string_view word, std::string_view *name, std::string_view *value);

// Reads the option word argv[*i] against the table: its entry, with its value in *value,
// taken after '=' or from the next word (then *i moves on to it). nullptr, with a one-line
// reason in *error, for a name the table lacks, a value after '=' for an option that
// takes none, or a missing value.
const OptionInfo *ReadOption(const OptionInfo *table, size_t count, int argc, char **argv, int *i,
                             std::string_view *value, std::string *error);

// A whole number from lowest to highest, the whole of text: decimal digits after an
// optional + or -. False, leaving *number as it was, for anything else (an empty text,
// other characters, a number beyond the range or beyond 64 bits).
bool ReadWholeNumber(std::string_view text, int64_t lowest, int64_t highest, int64_t *number);
// The same into a narrower integer, which must hold every number from lowest to highest.
template <typename Whole>
bool ReadWholeNumber(std::string_view text, int64_t lowest, int64_t highest, Whole *number) {
    int64_t read = 0;
    if (!ReadWholeNumber(text, lowest, highest, &read)) return false;
    *number = static_cast<Whole>(read);
    return true;
}

// The one-line reason for a value the option cannot take.
std::string BadOptionValue(const OptionInfo &option, std::string_view value);

// The usage lines of a table: "  --name VALUE", then its help from the given column on,
// wrapped so that no line is wider than 79 characters.
std::string OptionUsageLines(const OptionInfo *table, size_t count, int helpColumn);
// A whole usage text: the head, a blank line, the table's usage lines, a blank line, the
// tail. Both texts end in a newline.
std::string OptionUsage(const char *head, const OptionInfo *table, size_t count, int helpColumn,
                        const char *tail);
