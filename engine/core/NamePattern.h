#pragma once
// NamePattern: a regular expression (ECMAScript grammar) searched anywhere in a text,
// ignoring case, such as an impact effect's pattern against a struck object's name.
// The expression is compiled once, when the pattern is made; keep the pattern and
// search it as often as needed.
//
// A pattern that does not compile matches nothing (one log line names it), so that
// a bad entry in a list of patterns costs only its own entry.

#include <memory>
#include <regex>
#include <string>
#include <string_view>

namespace engine {

class NamePattern {
public:
    NamePattern() = default;
    explicit NamePattern(std::string pattern);

    const std::string& pattern() const { return pattern_; }
    /// false for a pattern that did not compile
    bool valid() const { return regex_ != nullptr; }
    /// the pattern occurs somewhere in `text`, case ignored
    bool Search(std::string_view text) const;

private:
    std::string pattern_;
    std::shared_ptr<const std::regex> regex_;
};

} // namespace engine
