#pragma once

#include <QList>
#include <QString>

// The groups of Chronvel.conf this program reads beyond [tracking]. An INI
// file, read by hand rather than through QSettings: keys here are
// application ids and category names (dots, brackets, Chinese), which
// QSettings would escape or fold, and a value like "Coding, 编程" would come
// back as a list.
//   [group]
//   ; a comment, also after a value when a space comes before it
//   key = value
class ConfFile final {
public:
    struct Item {
        QString key;
        QString value;
        int line = 0; // 1-based, for warnings
    };

    // A missing or unreadable file reads as an empty one.
    static ConfFile read(const QString& path);
    static ConfFile parse(const QByteArray& text, QString path = {});

    // Every key=value line of group, in file order; a group given twice
    // contributes both parts.
    QList<Item> group(const QString& name) const;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    QList<std::pair<QString, Item>> m_items; // group name, item
};
