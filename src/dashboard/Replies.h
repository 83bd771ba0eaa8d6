#pragma once

#include <httplib.h>
#include <string>

// The server's short answers: refusals, the busy file, a page moved in.
namespace Replies {

inline constexpr const char* htmlType = "text/html; charset=utf-8";

void refuse(httplib::Response& response, int status, const std::string& title,
            const std::string& text);
// A writer holds the data file longer than a read waits: nothing true can be
// said now, and the client is told when to ask again.
void busy(httplib::Response& response, bool json);
// set_content copies; a page is moved in.
void setPage(httplib::Response& response, std::string page);

} // namespace Replies
