/*
 * Reads the command line into an Options value, or gives an error text and no options. parse()
 * goes through the arguments once, and a repeated option keeps its last value. The default data
 * file is looked up only after the loop, when no path was given.
 */
#include "dashboard/Options.h"

#include <QDir>
#include <QStandardPaths>
#include <charconv>

std::optional<Options> Options::parse(const std::vector<std::string>& arguments, std::string& error)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the text after the first equals sign, or else the next argument, and then moves i
        // on so the loop does not read that one as an option. Both --port=8080 and --port 8080
        // give 8080.
        auto value = [&]() -> std::optional<std::string> {
            const std::size_t equals = argument.find('=');
            if (equals != std::string::npos)
                return argument.substr(equals + 1);
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        const std::string name = argument.substr(0, argument.find('='));
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--port") {
            const auto text = value();
            int port = 0;
            const auto [end, failed] =
                text ? std::from_chars(text->data(), text->data() + text->size(), port)
                     : std::from_chars_result{nullptr, std::errc::invalid_argument};
            // from_chars stops at the first character that is no digit, so the end is compared
            // too: 80x parses as 80 but is refused. Numbers too large for an int come back as an
            // error.
            if (!text || failed != std::errc() || end != text->data() + text->size() || port < 1 ||
                port > 65535) {
                error = "--port takes a number from 1 to 65535";
                return std::nullopt;
            }
            options.port = port;
        } else if (name == "--database") {
            const auto text = value();
            if (!text || text->empty()) {
                error = "--database takes the path of the data file";
                return std::nullopt;
            }
            options.database = *text;
        } else {
            error = "unknown argument: " + argument;
            return std::nullopt;
        }
    }
    if (options.database.empty())
        options.database = defaultDatabase();
    return options;
}

const char* Options::usage()
{
    // The port is written out in this text, so it has to change together with dashboardPort.
    return "usage: chronvel-dashboard [--port N] [--database PATH]\n"
           "Serves the Chronvel dashboard on http://127.0.0.1:N/dashboard (1012 by default),\n"
           "reading the data file read-only.\n";
}

std::string Options::defaultDatabase()
{
    const QStringList roots =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // An empty result leaves options.database empty, and parse() still succeeds.
    if (roots.isEmpty() || roots.first().isEmpty())
        return {};
    return QDir(roots.first()).filePath(QStringLiteral("Chronvel/data.db")).toStdString();
}
