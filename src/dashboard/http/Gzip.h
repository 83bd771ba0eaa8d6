#pragma once

#include <string>
#include <string_view>
#include <zlib.h>

// gzip at zlib's fastest level, fed piece by piece so an export is
// compressed as it is sent. The fastest level keeps a page's time near the
// time it takes to build it; the best levels cost far more than the bytes
// they save on a loopback connection.
class Gzip final {
public:
    Gzip();
    ~Gzip();
    Gzip(const Gzip&) = delete;
    Gzip& operator=(const Gzip&) = delete;

    // The compressed bytes that `data` makes ready; `last` ends the stream.
    std::string add(std::string_view data, bool last);

    static std::string whole(std::string_view data);
    // True when the Accept-Encoding value takes gzip (and does not refuse it
    // with q=0).
    static bool accepted(std::string_view acceptEncoding);

private:
    z_stream m_stream{};
    bool m_ready = false;
};
