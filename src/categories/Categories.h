#pragma once

#include "categories/CategorySettings.h"

#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Which category an application is in, worked out whenever it is asked, so
// that a changed override or a newly installed entry applies to the whole
// history at once: nothing about categories is stored with the sessions.
class Categories final {
public:
    // The desktop entry file of an installed application, by its id
    // (FocusSource::applicationPath in the tracker).
    using EntryPath = std::function<std::optional<QString>(const QString& bundleID)>;

    explicit Categories(EntryPath entryPath, const CategorySettings& settings = {});
    // Replaces the overrides and names (a reloaded file).
    void apply(const CategorySettings& settings);

    // The key of the application's category: the user's override, else what
    // its entry's Categories= gives through CategoryTable, else Other (an id
    // that is a window class with no entry, or nothing known).
    QString categoryOf(const QString& bundleID) const;
    // The same without the override: what the application would be left alone.
    QString automaticCategoryOf(const QString& bundleID) const;
    bool isOverridden(const QString& bundleID) const;

    // Every category: the built-in ones in table order, then the added ones
    // in the order the file names them.
    QStringList keys() const;
    // Its name in the user's language (read afresh), or in the one asked for.
    QString name(const QString& key) const;
    QString name(const QString& key, bool chinese) const;
    // The key of the category with this key or name in either language,
    // ignoring case.
    std::optional<QString> find(const QString& keyOrName) const;

private:
    struct Known {
        QString key;
        QString english;
        QString chinese;
    };
    // One application's reading of its entry, kept while the file is unchanged.
    struct Reading {
        QString path;
        qint64 modified = 0;
        qint64 size = 0;
        QLatin1StringView category;
    };

    QString added(const QString& key, const QString& english, const QString& chinese);

    EntryPath m_entryPath;
    QList<Known> m_categories;
    QHash<QString, QString> m_overrides; // lower-case application id: key
    mutable QHash<QString, Reading> m_readings;
};
