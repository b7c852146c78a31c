#pragma once
// A problem found in a stage file: which file, which field, why.

#include <string>

namespace game {

struct StageIssue {
    /// the file as it was opened ("assets/stages/1.1.json")
    std::string file;
    /// the field ("length", "zombieOnRoad[1].time"); empty when the whole file is meant
    std::string field;
    std::string reason;
    /// 1-based position of a syntax error; 0 otherwise
    int line = 0;
    int column = 0;

    /// "file:line:column: reason" for syntax errors, "file: field: reason" otherwise
    std::string ToString() const;
};

/// `text` with its control characters written as \xNN, so that a message stays on its line
std::string Printable(const std::string& text);

} // namespace game
