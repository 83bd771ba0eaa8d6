/*
 * Looks a name up in the current catalog and remembers the answer per locale and id, falling back
 * to the stored name when there is none.
 */
#include "platform/desktop/AppNames.h"

AppNames::AppNames(Source source) : m_source(std::move(source)) {}

QString AppNames::shown(const QString& bundleID, const QString& stored, const QString& locale) const
{
    if (bundleID.isEmpty())
        return stored;
    Catalog catalog = m_source ? m_source() : nullptr;
    if (!catalog)
        return stored;
    const std::lock_guard lock(m_mutex);
    if (catalog != m_catalog) {
        // Installed, removed or renamed since: what was kept may be wrong.
        m_names.clear();
        m_catalog = std::move(catalog);
    }
    const std::pair key(locale, bundleID);
    auto it = m_names.constFind(key);
    if (it == m_names.cend()) {
        const DesktopEntryCatalog::Entry* entry = m_catalog->find(bundleID);
        // A miss is kept as nullopt, so an unknown id is not searched for again until the catalog
        // changes.
        it = m_names.insert(key, entry ? entry->name(locale) : std::nullopt);
    }
    return it->has_value() && !(*it)->isEmpty() ? **it : stored;
}
