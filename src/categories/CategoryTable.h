#pragma once

#include <QLatin1StringView>
#include <QStringList>
#include <span>

// The categories every application falls into with no setup, and the one
// table that decides, from the freedesktop categories an application's entry
// declares, which of them it is. docs/categories.md shows the same table.
class CategoryTable final {
public:
    struct Category {
        QLatin1StringView key; // also its English name
        const char* chinese;   // UTF-8
    };

    // In the order views list them; Other last.
    static std::span<const Category> builtins();
    static constexpr QLatin1StringView other{"Other"};

    // The category for an entry's Categories= list: the first rule of the
    // table that names one of them, whatever their order in the entry.
    // Other when none does (no key, or only names the table does not know).
    static QLatin1StringView categoryFor(const QStringList& freedesktop);

    // The built-in category whose key is key, ignoring case.
    static const Category* find(const QString& key);
};
