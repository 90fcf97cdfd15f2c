// option_doc.h - the programs' option tables written out as the OPTIONS section of a manual
// page and as the README's option tables, so that each option's words are written once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runner/option_table.h"

// A program whose options are documented: its name and its option table.
struct DocumentedProgram {
    const char *name;  // "velkaroshin"
    const OptionInfo *table;
    size_t count;
};

// Both programs, the demo first.
extern const DocumentedProgram DocumentedPrograms[2];
// The program of that name; nullptr when there is none.
const DocumentedProgram *FindDocumentedProgram(std::string_view name);

// The line of a manual page's template that the OPTIONS section takes the place of.
inline constexpr char ManualOptionsMarker[] = ".\\\" OPTIONS: made here from the option table";

// The option table's manual texts checked: each one present, its marks (` and *) in pairs.
// False, with a one-line reason naming the option, otherwise.
bool ManualTextsHold(const DocumentedProgram &program, std::string *error);

// The OPTIONS section of the manual page (roff, from ".SH OPTIONS" on): one tagged
// paragraph per option, in the table's order.
std::string ManualOptions(const DocumentedProgram &program);
// The template with its marker line replaced by the OPTIONS section. False, with a
// one-line reason, when the template has the marker line not exactly once or a manual
// text does not hold.
bool ManualPage(const DocumentedProgram &program, std::string_view pageTemplate, std::string *page,
                std::string *error);

// The README's table of the options (Markdown): a head row, a rule row and one row per
// option, in the table's order.
std::string MarkdownOptions(const DocumentedProgram &program);
// Where that table lies in the README: the section "### Options of NAME", from its line
// starting "| option |" to the end of its last row. False when the section or the table
// is not there.
bool FindReadmeOptions(std::string_view readme, const DocumentedProgram &program, size_t *begin,
                       size_t *end);
