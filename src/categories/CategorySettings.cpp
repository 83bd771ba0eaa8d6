/*
 * Sorts the [categories] lines into overrides for applications and names for categories, keeping
 * one entry per application or category, ignoring case. Whether a category exists is not checked
 * here; Categories resolves that when it applies the settings.
 */
#include "categories/CategorySettings.h"

#include "categories/CategoryLog.h"

CategorySettings::CategorySettings(const ConfFile& conf)
{
    for (const ConfFile::Item& item : conf.group(QStringLiteral("categories"))) {
        if (item.value.isEmpty()) {
            qCWarning(chronvelCategories, "Chronvel: %s line %d: [categories] %s has no category",
                      qPrintable(conf.path()), item.line, qPrintable(item.key));
            // An earlier line for the same application stays in force.
            continue;
        }
        if (item.key.startsWith(namePrefix, Qt::CaseInsensitive)) {
            addName(conf, item);
            continue;
        }
        // A later line for the same application wins, as the settings page
        // appends a changed one.
        m_overrides.removeIf([&](const Override& o) {
            return o.application.compare(item.key, Qt::CaseInsensitive) == 0;
        });
        m_overrides.append({item.key, item.value});
    }
}

void CategorySettings::addName(const ConfFile& conf, const ConfFile::Item& item)
{
    QString key = item.key.sliced(namePrefix.size());
    QString language;
    // In "Development[zh]" the bracket is at 11 and the size is 15, so two characters from 12 on
    // give "zh", and the key is cut to "Development".
    if (const qsizetype open = key.indexOf(u'['); open >= 0 && key.endsWith(u']')) {
        language = key.sliced(open + 1, key.size() - open - 2);
        key.truncate(open);
    }
    key = key.trimmed();
    // Only the start counts, so zh_CN is Chinese too; no language means English.
    const bool chinese = language.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
    if (key.isEmpty() || (!language.isEmpty() && !chinese &&
                          !language.startsWith(QLatin1String("en"), Qt::CaseInsensitive))) {
        qCWarning(chronvelCategories,
                  "Chronvel: %s line %d: [categories] %s is neither category.<name> nor "
                  "category.<name>[zh]",
                  qPrintable(conf.path()), item.line, qPrintable(item.key));
        return;
    }
    auto naming = std::find_if(m_namings.begin(), m_namings.end(), [&](const Naming& n) {
        return n.category.compare(key, Qt::CaseInsensitive) == 0;
    });
    // Both languages of a category share one entry; a later value for the same language replaces
    // the earlier one.
    if (naming == m_namings.end())
        naming = m_namings.insert(m_namings.end(), Naming{key, {}, {}});
    (chinese ? naming->chinese : naming->english) = item.value;
}
