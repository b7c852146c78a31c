#pragma once
// The one logger of the process (spdlog). Texts are passed through fmt, so both
// "{}" and positional "{0}" placeholders work.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {

void Write(LogLevel level, std::string_view text);

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

/// lowest level written to the console (default Info; DEADLINE_LOG=debug lowers it)
void SetLevel(LogLevel level);
/// silence the console, e.g. in benchmarks; listeners still hear every line
void SetConsole(bool on);

/// A listener hears every line (tests read the log through one of these).
using Listener = std::function<void(LogLevel, const std::string&)>;
int AddListener(Listener l);
void RemoveListener(int id);

/// Collects the lines logged while it lives.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    /// number of lines that contain `part`
    int Count(std::string_view part) const;
    bool Contains(std::string_view part) const { return Count(part) > 0; }
    void Clear() { lines_.clear(); }

private:
    int id_;
    std::vector<Line> lines_;
};

} // namespace Log
} // namespace engine
