/*
 * Streams the sessions of a range as the body of a chunked answer. respond() only sets the headers
 * and registers a provider; the library runs it later, and that one call reads the rows, gathers
 * them in a buffer and sends it piece by piece, through gzip if asked.
 */
#include "dashboard/SessionExport.h"

#include "dashboard/data/Usage.h"
#include "dashboard/http/Gzip.h"
#include "dashboard/pages/Exports.h"

#include <memory>
#include <optional>

void SessionExport::respond(Usage& usage, const DateRange& range, const std::string* bundleID,
                            bool csv, bool gzip, httplib::Response& response)
{
    if (gzip)
        response.set_header("Content-Encoding", "gzip");
    // The provider runs after respond() has returned, so the range and the id are captured as
    // copies. Usage is held by reference and must outlive the answer.
    response.set_chunked_content_provider(
        csv ? "text/csv; charset=utf-8" : "application/json",
        [&usage, range, app = bundleID ? std::optional<std::string>(*bundleID) : std::nullopt, csv,
         gzip](std::size_t, httplib::DataSink& sink) {
            const auto compressor = gzip ? std::make_unique<Gzip>() : nullptr;
            // Writes what is ready; compressed when the client takes it.
            auto send = [&](const std::string& text, bool last) {
                if (!compressor)
                    return text.empty() || sink.write(text.data(), text.size());
                const std::string packed = compressor->add(text, last);
                // The compressor may hold its output back. Nothing is written then, because an
                // empty chunk would mark the end of a chunked body.
                return packed.empty() || sink.write(packed.data(), packed.size());
            };
            std::string buffer = csv ? Exports::csvHeader() : Exports::sessionsOpening(range);
            bool first = true, open = true;
            const bool whole =
                usage.forEachSession(range, app ? &*app : nullptr, [&](const SessionRow& row) {
                    buffer += csv ? Exports::csvLine(row) : Exports::sessionJson(row, first);
                    first = false;
                    // Keeps pieces near 64 KiB: once the buffer passes 65536 bytes it is sent and
                    // emptied.
                    if (buffer.size() > 64 * 1024 && open) {
                        open = send(buffer, false);
                        buffer.clear();
                    }
                });
            // Rows left out cannot be told in a status any more: the answer
            // is cut off without its last chunk, so no client takes it whole.
            if (!whole)
                return false;
            if (!csv)
                buffer += Exports::sessionsClosing();
            // Sent even when no row was found, so an empty range still gives the header line or a
            // complete JSON text. The last flag lets gzip finish its stream.
            if (open)
                send(buffer, true);
            sink.done();
            return true;
        });
}
