#include "platform/desktop/DesktopCategories.h"

#include "platform/desktop/DesktopEntry.h"

namespace {

// Only the one key is decoded: an entry carries dozens of translated names
// and comments that play no part here.
bool categoriesKey(QByteArrayView key)
{
    return key == QByteArrayView("Categories");
}

} // namespace

QStringList DesktopCategories::of(const DesktopEntry& entry)
{
    const QString value = entry.value(QStringLiteral("Categories"));
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size() && value.at(i + 1) == u';') {
            current += u';';
            ++i;
        } else if (c == u';') {
            if (!current.trimmed().isEmpty())
                items << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item may lack its closing semicolon.
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

QStringList DesktopCategories::read(const QString& path)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::load(path, categoriesKey);
    return entry ? of(*entry) : QStringList();
}
