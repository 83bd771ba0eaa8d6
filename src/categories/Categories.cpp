/*
 * Finds an application's category by trying the user's override, then the category list in its
 * desktop entry, then Other. apply builds the list of known categories and the table of overrides,
 * which the lookups then only read. Results from entry files are kept apart in m_readings, which
 * fills as applications are asked about.
 */
#include "categories/Categories.h"

#include "categories/CategoryTable.h"
#include "platform/desktop/DesktopCategories.h"
#include "support/text/L10n.h"

#include <QFileInfo>

Categories::Categories(EntryPath entryPath, const CategorySettings& settings)
    : m_entryPath(std::move(entryPath))
{
    apply(settings);
}

// Starts again from the built-in list, so a line taken out of the settings loses its effect.
// m_readings stays, since automatic categories do not depend on the settings.
void Categories::apply(const CategorySettings& settings)
{
    m_categories.clear();
    m_overrides.clear();
    for (const CategoryTable::Category& builtin : CategoryTable::builtins())
        m_categories.append({builtin.key, builtin.key, QString::fromUtf8(builtin.chinese)});
    // Names first, so that an override may use the new name.
    for (const CategorySettings::Naming& naming : settings.namings()) {
        const auto known =
            std::find_if(m_categories.begin(), m_categories.end(), [&](const Known& k) {
                return k.key.compare(naming.category, Qt::CaseInsensitive) == 0;
            });
        if (known == m_categories.end()) {
            added(naming.category, naming.english, naming.chinese);
            continue;
        }
        // An empty name means not given, so naming one language leaves the other alone.
        if (!naming.english.isEmpty())
            known->english = naming.english;
        if (!naming.chinese.isEmpty())
            known->chinese = naming.chinese;
    }
    for (const CategorySettings::Override& o : settings.overrides()) {
        // With Development renamed to Coding, an override to "coding" is stored under the key
        // Development. A category first added here is found by the next override that names it.
        const std::optional<QString> key = find(o.category);
        m_overrides.insert(o.application.toLower(), key ? *key : added(o.category, {}, {}));
    }
}

// Does not look for duplicates, so apply searches first. A missing English name becomes the key, a
// missing Chinese one the English name.
QString Categories::added(const QString& key, const QString& english, const QString& chinese)
{
    const QString shown = english.isEmpty() ? key : english;
    m_categories.append({key, shown, chinese.isEmpty() ? shown : chinese});
    return key;
}

QString Categories::categoryOf(const QString& bundleID) const
{
    const auto found = m_overrides.constFind(bundleID.toLower());
    return found != m_overrides.cend() ? *found : automaticCategoryOf(bundleID);
}

bool Categories::isOverridden(const QString& bundleID) const
{
    return m_overrides.contains(bundleID.toLower());
}

QString Categories::automaticCategoryOf(const QString& bundleID) const
{
    const std::optional<QString> path =
        bundleID.isEmpty() || !m_entryPath ? std::nullopt : m_entryPath(bundleID);
    if (!path)
        return CategoryTable::other;
    // Asked every second for every application used today: the file is read
    // again only when it changed, and only its one key then.
    const QFileInfo info(*path);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // A new reading has an empty path, which differs from the entry's path and so forces the first
    // read.
    Reading& reading = m_readings[bundleID];
    if (reading.path != *path || reading.modified != modified || reading.size != info.size()) {
        reading = {*path, modified, info.size(),
                   CategoryTable::categoryFor(DesktopCategories::read(*path))};
    }
    return reading.category;
}

QStringList Categories::keys() const
{
    QStringList keys;
    for (const Known& known : m_categories)
        keys << known.key;
    return keys;
}

QString Categories::name(const QString& key) const
{
    return name(key, L10n::isChinese());
}

// Keys must match exactly here, unlike in find; an unknown key serves as its own name.
QString Categories::name(const QString& key, bool chinese) const
{
    for (const Known& known : m_categories) {
        if (known.key == key)
            return chinese ? known.chinese : known.english;
    }
    return key;
}

// The first match in list order wins: with Office renamed to Media, "Media" gives Office, which is
// listed earlier.
std::optional<QString> Categories::find(const QString& keyOrName) const
{
    for (const Known& known : m_categories) {
        for (const QString& candidate : {known.key, known.english, known.chinese}) {
            if (candidate.compare(keyOrName, Qt::CaseInsensitive) == 0)
                return known.key;
        }
    }
    return std::nullopt;
}
