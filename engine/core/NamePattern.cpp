/*
 * Compiles an expression in the constructor and runs it in Search; a null regex_ tells Search that
 * there is nothing to run.
 */
#include "engine/core/NamePattern.h"

#include "engine/core/Log.h"

namespace engine {

NamePattern::NamePattern(std::string pattern) : pattern_(std::move(pattern)) {
    try {
        // A throw happens before the assignment, so regex_ stays null. The compiled expression is
        // const and shared, so copies of a pattern reuse it.
        regex_ = std::make_shared<const std::regex>(pattern_, std::regex::ECMAScript | std::regex::icase |
                                                                  std::regex::optimize);
    } catch (const std::regex_error& e) {
        Log::Warning("Name pattern \"{}\" does not compile ({}); it matches nothing", pattern_, e.what());
    }
}

bool NamePattern::Search(std::string_view text) const {
    if (!regex_) return false;
    try {
        return std::regex_search(text.begin(), text.end(), *regex_);
    } catch (const std::regex_error&) {
        // the matcher gives up on pathological expressions rather than running on
        return false;
    }
}

} // namespace engine
