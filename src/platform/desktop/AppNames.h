#pragma once

#include "platform/desktop/DesktopEntryCatalog.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The name every view shows for an application: the Name its installed
// desktop entry gives in the language asked for, else the name stored with
// its sessions (no entry, or one removed since). Sessions keep the name of
// the language they were recorded in; only the showing follows the language.
//
// Answers are kept for the reading they came from, so a list asks the disk
// nothing: a reading made in the locale asked for answers from memory, and
// another locale reads an entry's file once, the first time that application
// is asked for in it. A new reading starts afresh. Safe to share between
// threads.
class AppNames final {
public:
    using Catalog = std::shared_ptr<const DesktopEntryCatalog>;
    // The reading in use now; null while there is none yet.
    using Source = std::function<Catalog()>;

    explicit AppNames(Source source);

    // locale as DesktopEntry::localized() takes it ("zh_CN.UTF-8", "en");
    // empty for the untranslated Name.
    QString shown(const QString& bundleID, const QString& stored, const QString& locale) const;

private:
    Source m_source;
    mutable std::mutex m_mutex;
    mutable Catalog m_catalog; // the reading m_names was filled from
    // (locale, id): the entry's name, or nothing when it has none.
    mutable QHash<std::pair<QString, QString>, std::optional<QString>> m_names;
};
