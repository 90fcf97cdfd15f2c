// param_names.h - readable names for the cases of parameterised suites (the name generator,
// INSTANTIATE_TEST_SUITE_P's fourth argument), which CTest takes as they are: made of the
// case's own values, so the same on every run and every system.
#pragma once

#include <cctype>
#include <string>

// A label and a whole number as a piece of a name (letters, digits and '_' only):
// ("X", 12) gives "X12", ("X", -12) "XMinus12".
inline std::string NumberInName(const char *label, long long number) {
    std::string name = label;
    if (number < 0) name += "Minus";
    return name.append(std::to_string(number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                                 : static_cast<unsigned long long>(number)));
}

// A description as a name: its words capitalised and joined, any character but a letter
// or a digit between them ("top-down (negative height)": "TopDownNegativeHeight").
inline std::string WordsInName(const std::string &text) {
    std::string name;
    bool wordStart = true;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name;
}
