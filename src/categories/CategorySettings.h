#pragma once

#include "categories/ConfFile.h"

#include <QList>
#include <QString>

// The [categories] group of Chronvel.conf: the user's own filing of
// applications and names for categories.
//   [categories]
//   org.gnome.Terminal = Development      ; an application, by its id
//   xterm = Writing                        ; a category not built in is added
//   category.Development = Coding          ; renames a category (English)
//   category.Development[zh] = 编程        ; its Chinese name
//   category.Writing[zh] = 写作
class CategorySettings final {
public:
    struct Override {
        QString application; // the id as stored
        QString category;    // as written: a key or a category's name
    };
    struct Naming {
        QString category; // the key
        QString english;  // empty when not given
        QString chinese;
    };

    CategorySettings() = default;
    // Lines it cannot use are skipped with one warning each.
    explicit CategorySettings(const ConfFile& conf);

    static constexpr QLatin1StringView namePrefix{"category."};

    const QList<Override>& overrides() const { return m_overrides; }
    const QList<Naming>& namings() const { return m_namings; }

private:
    void addName(const ConfFile& conf, const ConfFile::Item& item);

    QList<Override> m_overrides;
    QList<Naming> m_namings;
};
