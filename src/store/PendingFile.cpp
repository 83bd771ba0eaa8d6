/*
 * Writes unstored sessions as one JSON object and reads them back. write() builds the text with
 * the append helpers, puts it in a neighbouring ".new" file and renames that into place, so a
 * failure before the rename leaves the former file whole. read() parses with Qt and checks the
 * version and the fields of each session; one bad session makes it give up the entire file.
 */
#include "store/PendingFile.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void appendText(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[u >> 4];
            out += digits[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendTime(std::string& out, TimePoint t)
{
    char text[24];
    StoredTime::formatTo(t, text);
    out += '"';
    out.append(text, 23);
    out += '"';
}

template <typename Number> void appendNumber(std::string& out, Number value)
{
    // to_chars ignores the locale, so the decimal sign is a point as JSON needs, and a double gets
    // the shortest digits that read back as the same value. The longest int64_t takes 20
    // characters, the longest double 24.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

bool writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // write() may take fewer bytes than offered, so each turn goes on where the last one
        // stopped.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

std::string PendingFile::pathFor(const std::string& databasePath)
{
    // "/a/data.db" gives "/a/pending-sessions.json" and "/a/other.db" gives
    // "/a/other.db.pending-sessions.json"; without a slash the folder is empty and the result
    // stays relative.
    const std::size_t slash = databasePath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : databasePath.substr(0, slash + 1);
    const std::string name =
        slash == std::string::npos ? databasePath : databasePath.substr(slash + 1);
    return folder + (name == "data.db" ? std::string() : name + ".") + "pending-sessions.json";
}

bool PendingFile::write(const std::string& path, const std::vector<Entry>& entries)
{
    std::string json = "{\"version\":1,\"sessions\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const SessionRecord& s = entry.session;
        json += i == 0 ? "\n{" : ",\n{";
        json += "\"row\":";
        appendNumber(json, entry.row);
        json += ",\"bundleID\":";
        appendText(json, s.bundleID);
        json += ",\"appName\":";
        appendText(json, s.appName);
        json += ",\"startTime\":";
        appendTime(json, s.startTime);
        json += ",\"endTime\":";
        if (s.endTime)
            appendTime(json, *s.endTime);
        else
            json += "null";
        json += ",\"duration\":";
        // JSON has no infinity or NaN; one of them would make read() refuse every session in the
        // file.
        appendNumber(json, std::isfinite(s.duration) ? s.duration : 0.0);
        json += s.remove ? ",\"remove\":true}" : ",\"remove\":false}";
    }
    json += "\n]}\n";

    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // open() applies its mode only to a file it creates, so a leftover ".new" file gets 0600 here.
    // The sync has to come before the rename, or a crash could leave the final name on incomplete
    // contents.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, json) && ::fsync(fd) == 0;
    // close() stands first in the condition so that the descriptor is released even when an
    // earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::vector<PendingFile::Entry> PendingFile::read(const std::string& path, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return {};
    auto fail = [unreadable] {
        if (unreadable)
            *unreadable = true;
        return std::vector<Entry>();
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        document.object().value(QLatin1String("version")).toInt() != 1)
        return fail();
    std::vector<Entry> entries;
    for (const QJsonValue& value : document.object().value(QLatin1String("sessions")).toArray()) {
        const QJsonObject object = value.toObject();
        const auto start = StoredTime::parse(object.value(QLatin1String("startTime")).toString());
        const QJsonValue endValue = object.value(QLatin1String("endTime"));
        const auto end = StoredTime::parse(endValue.toString());
        const QJsonValue bundle = object.value(QLatin1String("bundleID"));
        const QJsonValue name = object.value(QLatin1String("appName"));
        const QJsonValue duration = object.value(QLatin1String("duration"));
        // Only a null end may go without a time; an end of another kind that does not parse fails
        // the file, as does a missing name or duration.
        if (!start || (!endValue.isNull() && !end) || !bundle.isString() || !name.isString() ||
            !duration.isDouble())
            return fail();
        Entry entry;
        // A missing row reads as 0, meaning no earlier row, and a missing remove flag as false;
        // neither fails the file.
        entry.row = object.value(QLatin1String("row")).toInteger();
        entry.session.bundleID = bundle.toString().toStdString();
        entry.session.appName = name.toString().toStdString();
        entry.session.startTime = *start;
        entry.session.endTime = end;
        entry.session.duration = duration.toDouble();
        entry.session.remove = object.value(QLatin1String("remove")).toBool();
        entries.push_back(std::move(entry));
    }
    return entries;
}
