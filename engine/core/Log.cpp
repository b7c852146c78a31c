/*
 * Sends each line to a coloured stderr console through spdlog and to the registered listeners.
 * Both hang off one state built on first use, when DEADLINE_LOG is read. Levels and the console
 * switch affect the console alone. The spdlog logger is the single-threaded kind, so logging
 * belongs on one thread.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace engine::Log {
namespace {

struct State {
    std::shared_ptr<spdlog::logger> console;
    bool consoleOn = true;
    std::map<int, Listener> listeners;
    int nextId = 1;

    State() {
        console = spdlog::stderr_color_st("deadline");
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        console->set_level(spdlog::level::info);
        // The match is exact and in lower case; any other value leaves the level at Info.
        if (const char* env = std::getenv("DEADLINE_LOG")) {
            std::string v = env;
            if (v == "debug") console->set_level(spdlog::level::debug);
            else if (v == "warning") console->set_level(spdlog::level::warn);
            else if (v == "error") console->set_level(spdlog::level::err);
            else if (v == "off") consoleOn = false;
        }
    }
};

// Built on the first call, so logging also works from another file's static initialisers.
State& S() {
    static State s;
    return s;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Write(LogLevel level, std::string_view text) {
    State& s = S();
    // The text goes in as an argument, so braces inside it are not read as placeholders.
    if (s.consoleOn) s.console->log(ToSpd(level), "{}", text);
    if (!s.listeners.empty()) {
        std::string line(text);
        // copy: a listener may remove itself
        auto listeners = s.listeners;
        for (auto& [id, l] : listeners) l(level, line);
    }
}

void SetLevel(LogLevel level) { S().console->set_level(ToSpd(level)); }
void SetConsole(bool on) { S().consoleOn = on; }

int AddListener(Listener l) {
    State& s = S();
    int id = s.nextId++;
    s.listeners[id] = std::move(l);
    return id;
}

void RemoveListener(int id) { S().listeners.erase(id); }

// The listener holds this object's address, so the destructor must remove it.
Capture::Capture() {
    id_ = AddListener([this](LogLevel level, const std::string& text) { lines_.push_back({level, text}); });
}
Capture::~Capture() { RemoveListener(id_); }

// Counts lines, not occurrences: a line containing the part twice adds one.
int Capture::Count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const Line& l) { return l.text.find(part) != std::string::npos; }));
}

} // namespace engine::Log
