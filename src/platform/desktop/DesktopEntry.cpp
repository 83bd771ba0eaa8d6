#include "platform/desktop/DesktopEntry.h"

#include "support/text/L10n.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The escapes of the string types. Others ("\;" in lists, "\"" in Exec)
// stay as they are for the reader of that key.
QString unescape(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isSpace(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isSpace(bytes.back()))
        bytes.chop(1);
    return bytes;
}

// The keys and values nearly every entry repeats, as strings that need no
// allocation; thousands of entries are kept at once.
QString shared(QByteArrayView text)
{
    static const QString common[] = {
        QStringLiteral("Type"),   QStringLiteral("Name"),           QStringLiteral("Exec"),
        QStringLiteral("Icon"),   QStringLiteral("Terminal"),       QStringLiteral("NoDisplay"),
        QStringLiteral("Hidden"), QStringLiteral("StartupWMClass"), QStringLiteral("Application"),
        QStringLiteral("true"),   QStringLiteral("false")};
    for (const QString& known : common) {
        if (known.size() == text.size() && QLatin1StringView(text.data(), text.size()) == known)
            return known;
    }
    return QString::fromUtf8(text);
}

bool isFieldCode(QChar c)
{
    return QStringLiteral("fFuUdDnNickvm").contains(c);
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text, KeyFilter keep)
{
    // Works on the raw bytes and decodes only the values it keeps: an entry
    // carries dozens of translations, and thousands of entries are read at
    // start.
    DesktopEntry entry;
    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = trimmed(QByteArrayView(text).sliced(start, end - start));
        start = end + 1;
        if (line.isEmpty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inEntryGroup = line == QByteArrayView("[Desktop Entry]");
            sawEntryGroup = sawEntryGroup || inEntryGroup;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inEntryGroup || eq <= 0)
            continue;
        const QByteArrayView rawKey = trimmed(line.first(eq));
        if (keep && !keep(rawKey))
            continue;
        const QByteArrayView rawValue = trimmed(line.sliced(eq + 1));
        entry.m_values.append({shared(rawKey), rawValue.contains('\\')
                                                   ? unescape(QString::fromUtf8(rawValue).trimmed())
                                                   : shared(rawValue).trimmed()});
    }
    if (!sawEntryGroup)
        return std::nullopt;
    // A key given twice keeps its first value: the stable sort keeps their
    // order, and unique keeps the first of each run.
    auto& values = entry.m_values;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(values.begin(), values.end(), byKey);
    values.erase(std::unique(values.begin(), values.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 values.end());
    values.squeeze();
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::load(const QString& path, KeyFilter keep)
{
    // Non-blocking, so that a FIFO does not hang the open; then only a
    // regular file is read, and only its first maxFileSize bytes (a link to
    // /dev/zero or a 100 MB Name never costs more).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // On the stack, then copied at its size: a heap block of the cap for each
    // of thousands of files would leave holes among the entries kept.
    struct stat info = {};
    char buffer[maxFileSize];
    qsizetype filled = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (filled < maxFileSize) {
            const ssize_t n = ::read(fd, buffer + filled, std::size_t(maxFileSize - filled));
            if (n <= 0)
                break;
            filled += n;
        }
    }
    ::close(fd);
    QByteArray text(buffer, filled);
    if (text.isEmpty())
        return std::nullopt;
    // A cut file ends on its last whole line.
    if (text.size() == maxFileSize)
        text.truncate(text.lastIndexOf('\n') + 1);
    return parse(text, keep);
}

const QString* DesktopEntry::find(const QString& key) const
{
    const auto it =
        std::lower_bound(m_values.cbegin(), m_values.cend(), key,
                         [](const auto& pair, const QString& k) { return pair.first < k; });
    return it != m_values.cend() && it->first == key ? &it->second : nullptr;
}

bool DesktopEntry::flag(const QString& key) const
{
    return value(key) == QLatin1String("true");
}

std::optional<QString> DesktopEntry::localized(const QString& key, const QString& locale) const
{
    // ll_CC.ENCODING@MODIFIER: the encoding plays no part in the match.
    QString lang = locale;
    QString modifier;
    if (const qsizetype at = lang.indexOf(u'@'); at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf(u'.'); dot >= 0)
        lang.truncate(dot);
    QString country;
    if (const qsizetype underscore = lang.indexOf(u'_'); underscore >= 0) {
        country = lang.mid(underscore + 1);
        lang.truncate(underscore);
    }

    QStringList candidates;
    if (!lang.isEmpty()) {
        if (!country.isEmpty() && !modifier.isEmpty())
            candidates << lang + u'_' + country + u'@' + modifier;
        if (!country.isEmpty())
            candidates << lang + u'_' + country;
        if (!modifier.isEmpty())
            candidates << lang + u'@' + modifier;
        candidates << lang;
    }
    for (const QString& candidate : candidates) {
        if (const QString* found = find(key + u'[' + candidate + u']'))
            return *found;
    }
    const QString* found = find(key);
    return found ? std::optional<QString>(*found) : std::nullopt;
}

QStringList DesktopEntry::execArguments() const
{
    const QString exec = value(QStringLiteral("Exec"));
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            current += exec.at(++i);
            inArgument = true;
        } else if (c == u'%' && i + 1 < exec.size() && !quoted) {
            const QChar code = exec.at(++i);
            if (code == u'%')
                current += code;
            else if (!isFieldCode(code))
                current += c, current += code;
            inArgument = inArgument || code == u'%';
        } else if (c.isSpace() && !quoted) {
            if (inArgument || !current.isEmpty())
                args << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument || !current.isEmpty())
        args << current;
    return args;
}

QString DesktopEntry::messagesLocale()
{
    return QString::fromStdString(L10n::messagesLocale());
}
