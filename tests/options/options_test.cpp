// options_test.cpp - each program's option table against its parser, its usage text, its
// manual page and its part of the README.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runner/demo_options.h"
#include "tools/capture/capture_options.h"

namespace {

using Names = std::multiset<std::string>;

// A parse of the words after the program name: the error, or "" when it was accepted.
using Parse = std::string (*)(std::vector<std::string> words);

template <typename Options, bool (*Parser)(int, char **, Options *, std::string *)>
std::string ParseWith(std::vector<std::string> words) {
    words.insert(words.begin(), "program");
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    Options options;
    std::string error;
    return Parser(static_cast<int>(argv.size()), argv.data(), &options, &error) ? "" : error;
}

struct Program {
    const char *name;
    const OptionInfo *table;
    size_t count;
    Parse parse;
    const char *usage;
    const char *manualPage;  // below the source folder
};

const Program Programs[] = {
    {"velkaroshin", DemoOptionTable, std::size(DemoOptionTable),
     ParseWith<DemoOptions, ParseDemoOptions>, DemoUsage(), "packaging/velkaroshin.6.in"},
    {"velkaroshin-capture", CaptureOptionTable, std::size(CaptureOptionTable),
     ParseWith<CaptureOptions, ParseCaptureOptions>, CaptureUsage(),
     "packaging/velkaroshin-capture.6.in"},
};

Names TableNames(const Program &program) {
    Names names;
    for (size_t n = 0; n < program.count; ++n) names.insert(program.table[n].name);
    return names;
}

// Every "--name" in the text, in order (a manual page's "\-" read as "-").
std::vector<std::string> OptionNamesIn(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::vector<std::string> names;
    const std::regex option(R"(--[a-z][a-z-]*[a-z])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    return names;
}

std::vector<std::string> SourceLines(const std::string &path) {
    std::ifstream file(std::string(VELK_SOURCE_DIR) + "/" + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// The parser knows exactly the table's names: each is taken, with or without a value as
// the table says, and any other word is refused as unknown.
TEST(OptionTables, ParsersKnowTheTableNamesAndNoOther) {
    for (const Program &program : Programs) {
        for (size_t n = 0; n < program.count; ++n) {
            const std::string name = program.table[n].name;
            const std::string unknown = "unknown option ";
            if (program.table[n].value == nullptr) {
                EXPECT_EQ(program.parse({name}), "") << name;
                EXPECT_EQ(program.parse({name + "=1"}), "option " + name + " takes no value");
            } else {
                EXPECT_EQ(program.parse({name}), "option " + name + " needs a value");
                for (const std::vector<std::string> &words :
                     {std::vector<std::string>{name, "x"}, std::vector<std::string>{name + "=x"}})
                    EXPECT_EQ(program.parse(words).rfind(unknown, 0), std::string::npos) << name;
            }
        }
        for (const char *word : {"--nonesuch", "-help", "help", "--nonesuch=1"})
            EXPECT_EQ(program.parse({word}), std::string("unknown option ") + word) << program.name;
    }
}

// The usage lists every option of the table at the start of a line, once, and fits an
// 80-column terminal.
TEST(OptionTables, UsageListsEveryOptionWithinEightyColumns) {
    for (const Program &program : Programs) {
        std::istringstream usage(program.usage);
        Names listed;
        for (std::string line; std::getline(usage, line);) {
            EXPECT_LE(line.size(), 79u) << program.name << ": " << line;
            if (line.rfind("  --", 0) == 0) listed.insert(OptionNamesIn(line).front());
        }
        EXPECT_EQ(listed, TableNames(program)) << program.name;
    }
}

// A help too long for one line goes on under its column; a head too wide for the column
// puts its help on the next line.
TEST(OptionTables, UsageLinesWrapUnderTheHelpColumn) {
    const OptionInfo table[] = {
        {0, "--long", "N",
         "one two three four five six seven eight nine ten eleven twelve "
         "thirteen fourteen"},
        {1, "--a-very-long-name", "VALUE", "short"},
    };
    EXPECT_EQ(OptionUsageLines(table, std::size(table), 20),
              "  --long N          one two three four five six seven eight nine ten eleven\n"
              "                    twelve thirteen fourteen\n"
              "  --a-very-long-name VALUE\n"
              "                    short\n");
}

// The manual page's OPTIONS section has one entry for every option of the table, and no
// option outside the table is named anywhere in the page.
TEST(OptionTables, ManualPagesListEveryOptionAndNoOther) {
    for (const Program &program : Programs) {
        const std::vector<std::string> lines = SourceLines(program.manualPage);
        ASSERT_FALSE(lines.empty()) << "cannot read " << program.manualPage;
        const Names table = TableNames(program);
        Names entries;
        bool inOptions = false;
        for (size_t n = 0; n < lines.size(); ++n) {
            if (lines[n].rfind(".SH", 0) == 0) inOptions = lines[n] == ".SH OPTIONS";
            if (inOptions && lines[n] == ".TP" && n + 1 < lines.size()) {
                std::vector<std::string> names = OptionNamesIn(lines[n + 1]);
                if (!names.empty()) entries.insert(names.front());
            }
            for (const std::string &name : OptionNamesIn(lines[n]))
                EXPECT_EQ(table.count(name), 1u) << program.manualPage << ": " << name;
        }
        EXPECT_EQ(entries, table) << program.manualPage;
    }
}

// The README's section "Options of PROGRAM" lists every option of the table in the first
// column of its table, once, and names no option outside the table.
TEST(OptionTables, ReadmeListsEveryOptionAndNoOther) {
    const std::vector<std::string> lines = SourceLines("README.md");
    ASSERT_FALSE(lines.empty()) << "cannot read README.md";
    for (const Program &program : Programs) {
        const std::string heading = std::string("### Options of ") + program.name;
        const Names table = TableNames(program);
        Names listed;
        bool found = false, inSection = false;
        for (const std::string &line : lines) {
            if (line.rfind("#", 0) == 0) inSection = line == heading;
            if (!inSection) continue;
            found = true;
            for (const std::string &name : OptionNamesIn(line))
                EXPECT_EQ(table.count(name), 1u) << heading << ": " << name;
            if (line.rfind("| `", 0) != 0) continue;  // not a row of options
            const std::string firstCell = line.substr(1, line.find(" | ") - 1);
            for (const std::string &name : OptionNamesIn(firstCell)) listed.insert(name);
        }
        EXPECT_TRUE(found) << "no heading " << heading;
        EXPECT_EQ(listed, table) << heading;
    }
}
