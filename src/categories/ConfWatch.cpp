#include "categories/ConfWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1024 * 1024) : QByteArray();
}

} // namespace

ConfWatch::ConfWatch(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_text(contents(m_path))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ConfWatch::settled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle,
            qOverload<>(&QTimer::start));
    watch();
}

void ConfWatch::watch()
{
    // A replaced file is a new inode: the old watch on it is gone.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    QString dir = QFileInfo(m_path).absolutePath();
    while (!QFileInfo(dir).isDir() && dir != QDir::rootPath())
        dir = QFileInfo(dir).absolutePath();
    m_watcher.addPath(dir);
}

void ConfWatch::settled()
{
    watch();
    // The directory also changes for other files, and an editor may write
    // the same text again: only a different text is news.
    QByteArray text = contents(m_path);
    if (text == m_text)
        return;
    m_text = std::move(text);
    emit changed();
}
