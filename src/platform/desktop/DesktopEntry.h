#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The [Desktop Entry] group of a .desktop file, with its values unescaped.
// Only the keys of that group are kept; a key given twice keeps its first
// value. Localized keys are stored under their full name ("Name[zh_CN]").
class DesktopEntry final {
public:
    // Which keys to keep; a null filter keeps every key.
    using KeyFilter = bool (*)(QByteArrayView key);

    // Nothing when the text has no [Desktop Entry] group. Lines whose key the
    // filter refuses are skipped before they are decoded.
    static std::optional<DesktopEntry> parse(const QByteArray& text, KeyFilter keep = nullptr);
    // Reads a regular file only, and at most maxFileSize bytes of it.
    static std::optional<DesktopEntry> load(const QString& path, KeyFilter keep = nullptr);
    static constexpr qsizetype maxFileSize = 64 * 1024;

    bool contains(const QString& key) const { return find(key) != nullptr; }
    QString value(const QString& key) const
    {
        const QString* found = find(key);
        return found ? *found : QString();
    }
    // A boolean key; absent or anything but "true" is false.
    bool flag(const QString& key) const;
    // The value for the best match of locale ("ll_CC.ENCODING@MODIFIER"):
    // key[ll_CC@MODIFIER], key[ll_CC], key[ll@MODIFIER], key[ll], key.
    std::optional<QString> localized(const QString& key, const QString& locale) const;
    // The Exec line split into arguments, with quoting undone and field codes
    // (%f, %U, ...) removed; "%%" stays as a literal "%".
    QStringList execArguments() const;

    // The locale whose messages the user reads, chosen as gettext does and
    // read afresh on every call: the first of LC_ALL, LC_MESSAGES, LANG that
    // is set; empty for C and POSIX; otherwise the first entry of LANGUAGE
    // when that is set.
    static QString messagesLocale();

private:
    const QString* find(const QString& key) const;

    // Sorted by key: a few pairs, where a hash would cost kilobytes.
    QList<std::pair<QString, QString>> m_values;
};
