/*
 * Compresses text with zlib into the gzip format and reads from an Accept-Encoding value whether
 * the client takes it. Pieces go through add() in order on one object, and the last call must say
 * so, since that writes the gzip trailer.
 */
#include "dashboard/http/Gzip.h"

#include <algorithm>
#include <cctype>

Gzip::Gzip()
{
    // 15 window bits, +16 for the gzip wrapper; level 1, the fastest.
    m_ready = deflateInit2(&m_stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

Gzip::~Gzip()
{
    if (m_ready)
        deflateEnd(&m_stream);
}

std::string Gzip::add(std::string_view data, bool last)
{
    std::string out;
    if (!m_ready)
        return out;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    m_stream.avail_in = uInt(data.size());
    char buffer[16384];
    int code;
    do {
        m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
        m_stream.avail_out = sizeof buffer;
        // Without Z_FINISH zlib may hold the input back, so an empty result is normal for a small
        // piece.
        code = deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
        // A full buffer means more may be waiting: 40000 bytes of output come as 16384, 16384 and
        // 7232.
        out.append(buffer, sizeof buffer - m_stream.avail_out);
    } while (m_stream.avail_out == 0 || (last && code == Z_OK));
    return out;
}

std::string Gzip::whole(std::string_view data)
{
    Gzip gzip;
    return gzip.add(data, true);
}

bool Gzip::accepted(std::string_view acceptEncoding)
{
    std::string text(acceptEncoding);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::erase(text, ' ');
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        const std::string_view item = rest.substr(0, comma);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        if (item.substr(0, semicolon) != "gzip" && item.substr(0, semicolon) != "x-gzip")
            continue;
        const std::string_view weight = item.substr(semicolon);
        // The first gzip entry decides: "gzip" and "gzip;q=0.5" accept, "gzip;q=0" and
        // "gzip;q=0.0" refuse.
        return weight.rfind(";q=0", 0) != 0 ||
               weight.find_first_of("123456789") != std::string_view::npos;
    }
    return false;
}
