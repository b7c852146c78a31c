// deadline-leaderboard: the web service that the game posts its challenge logs to and
// reads its leaderboards from. Plain HTTP; put TLS in a fronting proxy.

#include "game/data/SaveLoad.h"
#include "server/GuardedServer.h"
#include "server/LeaderboardService.h"

#include <CLI/CLI.hpp>
#include <httplib.h>

#include <charconv>
#include <csignal>
#include <cstdio>

namespace {
// Held in a global because a signal handler is passed only the signal number and has no other way
// to reach the server that main builds on its stack.
httplib::Server* running = nullptr;
void Stop(int) {
    if (running) running->stop();
}
} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Deadline leaderboard service"};
    std::string listen = "127.0.0.1:8080", db = "leaderboard.sqlite3";
    leaderboard::ServiceOptions options;
    cli.add_option("--listen", listen, "ADDR:PORT to listen on ([::1]:PORT for IPv6)")->capture_default_str();
    cli.add_option("--db", db, "SQLite database file (created when missing)")->capture_default_str();
    cli.add_option("--prefix", options.prefix, "Path under which api.php answers")->capture_default_str();
    cli.add_option("--country-header", options.countryHeader,
                   "Request header that a fronting proxy sets to the client's country code");
    leaderboard::GuardOptions guard;
    int history = leaderboard::LeaderboardStore::kHistoryPerPlayer;
    cli.add_option("--vehicles", options.vehicles, "Vehicle names a log may carry")->delimiter(',')->capture_default_str();
    cli.add_option("--max-speed", options.maxAverageSpeed,
                   "Metres per second no challenge averages; faster logs are refused")->capture_default_str();
    cli.add_option("--history", history, "Logs kept per player and vehicle")->check(CLI::PositiveNumber)->capture_default_str();
    cli.add_option("--max-connections", guard.connections, "Open connections in all")->check(CLI::PositiveNumber)->capture_default_str();
    cli.add_option("--max-connections-per-address", guard.connectionsPerAddress,
                   "Open connections from one client address (raise it behind a proxy)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--workers", guard.workers, "Worker threads (0: one per core)")->check(CLI::NonNegativeNumber)->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    // The limit on a request body is kept once, in the service options, and copied here so that
    // the guard works with the same number as the service.
    guard.bodyBytes = options.bodyLimit;

    // After these two lines the prefix has a slash at both ends: "board" becomes "/board/", and an
    // empty prefix becomes a single "/".
    if (!options.prefix.starts_with("/")) options.prefix = "/" + options.prefix;
    if (!options.prefix.ends_with("/")) options.prefix += "/";
    // The last colon is the one that splits, since an IPv6 address has colons of its own:
    // "[::1]:8080" gives "[::1]" and "8080".
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "--listen wants ADDR:PORT, got %s\n", listen.c_str());
        return 2;
    }
    std::string host = listen.substr(0, colon);
    if (host.starts_with("[") && host.ends_with("]")) host = host.substr(1, host.size() - 2);
    int port = 0;
    std::string_view portText = std::string_view(listen).substr(colon + 1);
    // from_chars stops at the first character that is no digit and calls that success, so "80x" is
    // caught by comparing the end pointer; empty text or a number too big for an int is caught by
    // the error code.
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || end != portText.data() + portText.size() || port <= 0 || port > 65535) {
        std::fprintf(stderr, "--listen: bad port in %s\n", listen.c_str());
        return 2;
    }

    // the same setting as the game's save file: $DEADLINE_SAVE_PASSPHRASE or the build's
    options.passPhrase = game::SaveLoad::encryptionKey;
    std::string error;
    auto store = leaderboard::LeaderboardStore::Open(db, &error);
    if (!store) {
        std::fprintf(stderr, "deadline-leaderboard: %s\n", error.c_str());
        return 1;
    }
    // Done before the server takes requests, as the store wants this set ahead of its first log.
    store->SetHistoryPerPlayer(history);
    leaderboard::LeaderboardService service(*store, options);
    leaderboard::GuardedServer server(guard);
    service.Register(server);
    // Set before the handlers are installed, so that an early signal already finds the server.
    running = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    // Binding is a step of its own so that a taken port ends the program with an error, and the
    // line below is printed only once the address is held.
    if (!server.bind_to_port(host.c_str(), port)) {
        std::fprintf(stderr, "deadline-leaderboard: cannot listen on %s\n", listen.c_str());
        return 1;
    }
    std::printf("deadline-leaderboard: listening on %s, prefix %s, database %s\n", listen.c_str(),
                options.prefix.c_str(), db.c_str());
    // Output to a pipe or file is buffered, and the next call blocks until the server is stopped,
    // so without the flush the line could stay unseen all that time.
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
