#pragma once

#include "dashboard/data/DateRange.h"
#include "dashboard/pages/Labels.h"

#include <string>

// The parts every dashboard page shares: head, range tabs, previous / next,
// the date choice (a plain GET form, so it works without scripts) and the
// export links.
namespace PageFrame {

struct Content {
    std::string title;      // the document title
    std::string basePath;   // "/dashboard" or an application's page
    std::string extraQuery; // kept in every link (the application's id for exports)
    std::string body;
};

std::string render(const Labels& labels, const DateRange& range, QDate today,
                   const Content& content);

// A short page for refusals and errors (403, 404, 405, 421).
std::string message(const std::string& title, const std::string& text);

} // namespace PageFrame
