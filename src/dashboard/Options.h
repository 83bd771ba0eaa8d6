#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line: --port and --database, for tests and for running a
// second copy beside the installed one.
struct Options {
    static constexpr int dashboardPort = 1012;
    int port = dashboardPort;
    std::string database; // empty: the tracker's own file
    bool help = false;

    // Gives nothing and sets error for anything it does not understand.
    static std::optional<Options> parse(const std::vector<std::string>& arguments,
                                        std::string& error);
    static const char* usage();
    // "Chronvel/data.db" under the user's data directory, where the tracker
    // keeps it.
    static std::string defaultDatabase();
};
