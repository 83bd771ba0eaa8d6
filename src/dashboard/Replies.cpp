/*
 * Fills in complete answers for the route handlers: status, headers and body. Each function only
 * changes the Response it is given, so a handler can return straight after the call.
 */
#include "dashboard/Replies.h"

#include "dashboard/pages/PageFrame.h"

using httplib::Response;

void Replies::refuse(Response& response, int status, const std::string& title,
                     const std::string& text)
{
    response.status = status;
    response.set_content(PageFrame::message(title, text), htmlType);
}

void Replies::busy(Response& response, bool json)
{
    response.status = 503;
    response.set_header("Retry-After", "2");
    if (json)
        response.set_content("{\"error\":\"the data file is busy\"}", "application/json");
    else
        response.set_content(PageFrame::message("Busy", "The tracker is writing to the data file. "
                                                        "Reload in a moment."),
                             htmlType);
}

void Replies::setPage(Response& response, std::string page)
{
    // Assigning the body directly bypasses set_content, which would also have set the type, so the
    // header is added by hand.
    response.body = std::move(page);
    response.set_header("Content-Type", htmlType);
}
