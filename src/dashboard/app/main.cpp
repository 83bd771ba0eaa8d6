// chronvel-dashboard: binds 127.0.0.1, gives up its capabilities, serves.

#include "dashboard/Options.h"
#include "dashboard/Server.h"
#include "dashboard/data/InstalledApplications.h"
#include "dashboard/data/Usage.h"
#include "dashboard/http/BindFailure.h"
#include "dashboard/http/Capabilities.h"

#include <cstdio>
#include <filesystem>
#include <malloc.h>

int main(int argc, char** argv)
{
    std::string error;
    const auto options = Options::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "chronvel-dashboard: %s\n%s", error.c_str(), Options::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(Options::usage(), stdout);
        return 0;
    }
    if (options->database.empty()) {
        std::fputs("chronvel-dashboard: cannot find the user's data directory\n", stderr);
        return 1;
    }

    // A day's page is a few hundred kilobytes. Above glibc's default
    // threshold each such buffer is a fresh mapping whose pages fault in on
    // every request; from the heap they are reused. Setting the threshold
    // also fixes the trim threshold at its 128 KiB default, so the heap was
    // still given back after each page and faulted in again by the next:
    // a few megabytes are kept instead.
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);

    // The package grants the capability for the dashboard's own port. Any
    // other port is bound without it, as any program would bind it, so the
    // binary cannot be used to take another service's privileged port.
    if (options->port != Options::dashboardPort && !Capabilities::dropAll(error)) {
        std::fprintf(stderr, "chronvel-dashboard: %s\n", error.c_str());
        return 1;
    }

    Usage usage(options->database);
    // Pages name applications in their own language once the entries are read.
    InstalledApplications installed;
    Server server(usage, options->port, &installed.names());
    if (!server.bind()) {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::fprintf(stderr, "chronvel-dashboard: %s\n",
                     BindFailure::explain(options->port, ec ? argv[0] : self.string()).c_str());
        return 1;
    }
    // The port is ours; nothing after this needs a privilege, and no request
    // has been read yet.
    if (!Capabilities::dropAll(error) || Capabilities::holdsAny()) {
        std::fprintf(stderr, "chronvel-dashboard: %s\n", error.c_str());
        return 1;
    }
    usage.buildInBackground();
    installed.readInBackground();
    std::fprintf(stderr, "chronvel-dashboard: http://127.0.0.1:%d/dashboard reading %s\n",
                 options->port, options->database.c_str());
    return server.serve() ? 0 : 1;
}
