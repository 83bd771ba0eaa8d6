#include "categories/ConfFile.h"

#include <QFile>

namespace {

// A comment after a value starts at " ;" or " #"; both characters alone may
// be part of a name.
QString withoutComment(const QString& value)
{
    for (qsizetype i = 1; i < value.size(); ++i) {
        if ((value.at(i) == u';' || value.at(i) == u'#') && value.at(i - 1).isSpace())
            return value.first(i).trimmed();
    }
    return value.trimmed();
}

} // namespace

ConfFile ConfFile::read(const QString& path)
{
    QFile file(path);
    // A settings file of more than a megabyte is not one a person wrote.
    if (!file.open(QIODevice::ReadOnly))
        return parse({}, path);
    return parse(file.read(1024 * 1024), path);
}

ConfFile ConfFile::parse(const QByteArray& text, QString path)
{
    ConfFile conf;
    conf.m_path = std::move(path);
    QString group;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.sliced(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        conf.m_items.append(
            {group, Item{line.first(eq).trimmed(), withoutComment(line.sliced(eq + 1)), i + 1}});
    }
    return conf;
}

QList<ConfFile::Item> ConfFile::group(const QString& name) const
{
    QList<Item> items;
    for (const auto& [group, item] : m_items) {
        if (group.compare(name, Qt::CaseInsensitive) == 0)
            items << item;
    }
    return items;
}
