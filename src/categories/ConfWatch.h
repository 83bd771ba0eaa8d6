#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when Chronvel.conf says something new. Watches the file and the
// directory that holds it (or, while that directory does not exist, the
// nearest one that does): editors and the settings page replace the file
// rather than write into it, which ends a watch on the file alone.
class ConfWatch final : public QObject {
    Q_OBJECT
public:
    explicit ConfWatch(QString path, QObject* parent = nullptr);

    const QString& path() const { return m_path; }
    // The file's text as last announced (empty for a missing file).
    const QByteArray& text() const { return m_text; }

    // How long a burst of changes is let settle before the file is read.
    static constexpr int settleMs = 150;

signals:
    // The file's text differs from the last one announced; read it again.
    void changed();

private:
    void watch();
    void settled();

    QString m_path;
    QByteArray m_text;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
