// option_table.cpp - reads option words and whole numbers against a program's table of
// options and makes its usage lines.
#include "runner/option_table.h"

#include <charconv>

namespace {

constexpr size_t UsageWidth = 79;  // the widest usage line: it fits an 80-column terminal

// Appends text to out, its words wrapped at UsageWidth; the first line goes on from where
// out's last line ends, the others start at the column.
void AppendWrapped(std::string *out, std::string_view text, size_t column) {
    size_t lineStart = out->rfind('\n');
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    bool lineEmpty = true;  // no word on this line yet
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (word.empty()) continue;
        if (!lineEmpty && out->size() - lineStart + 1 + word.size() > UsageWidth) {
            *out += '\n';
            lineStart = out->size();
            out->append(column, ' ');
            lineEmpty = true;
        }
        if (!lineEmpty) *out += ' ';
        *out += word;
        lineEmpty = false;
    }
    *out += '\n';
}

}  // namespace

bool SplitOptionWord(std::string_view word, std::string_view *name, std::string_view *value) {
    const size_t equals = word.find('=');
    const bool inlineValue = word.substr(0, 2) == "--" && equals != std::string_view::npos;
    *name = inlineValue ? word.substr(0, equals) : word;
    *value = inlineValue ? word.substr(equals + 1) : std::string_view();
    return inlineValue;
}

const OptionInfo *ReadOption(const OptionInfo *table, size_t count, int argc, char **argv, int *i,
                             std::string_view *value, std::string *error) {
    std::string_view name;
    const bool inlineValue = SplitOptionWord(argv[*i], &name, value);
    const OptionInfo *option = nullptr;
    for (size_t n = 0; n < count && option == nullptr; ++n) {
        if (name == table[n].name) option = &table[n];
    }
    if (option == nullptr) {
        *error = "unknown option " + std::string(argv[*i]);
        return nullptr;
    }
    if (option->value == nullptr) {
        if (!inlineValue) return option;
        *error = "option " + std::string(name) + " takes no value";
        return nullptr;
    }
    if (!inlineValue) {
        if (*i + 1 >= argc) {
            *error = "option " + std::string(name) + " needs a value";
            return nullptr;
        }
        *value = argv[++*i];
    }
    return option;
}

bool ReadWholeNumber(std::string_view text, int64_t lowest, int64_t highest, int64_t *number) {
    // from_chars takes a leading '-' but no '+': a '+' before the digits is dropped.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    int64_t read = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || status != std::errc() || end != text.data() + text.size() ||
        read < lowest || read > highest)
        return false;
    *number = read;
    return true;
}

std::string BadOptionValue(const OptionInfo &option, std::string_view value) {
    return "bad value for " + std::string(option.name) + ": '" + std::string(value) + "'";
}

std::string OptionUsageLines(const OptionInfo *table, size_t count, int helpColumn) {
    const size_t column = helpColumn > 0 ? size_t(helpColumn) : 0;
    std::string lines;
    for (size_t n = 0; n < count; ++n) {
        std::string head = "  ";
        head += table[n].name;
        if (table[n].value != nullptr) {
            head += ' ';
            head += table[n].value;
        }
        lines += head;
        // The help starts at the column, or on a line of its own when the head reaches it.
        if (head.size() + 2 > column) {
            lines += '\n';
            head.clear();
        }
        lines.append(column - head.size(), ' ');
        AppendWrapped(&lines, table[n].help, column);
    }
    return lines;
}

std::string OptionUsage(const char *head, const OptionInfo *table, size_t count, int helpColumn,
                        const char *tail) {
    return std::string(head) + "\n" + OptionUsageLines(table, count, helpColumn) + "\n" + tail;
}
