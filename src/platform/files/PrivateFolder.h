#pragma once

#include <QString>
#include <QStringList>

// Everything Chronvel knows about a person's day is in one folder, so it is
// the user's alone: the folder 0700, each file in it 0600, whatever the
// umask. Modes are set explicitly (umask only ever takes bits away, and one
// of 000 gives the world all of them), and what an older run or another
// program left open to others is tightened.
class PrivateFolder final {
public:
    explicit PrivateFolder(QString directory);

    // Creates the folder (and missing parents) and tightens it and all that
    // is below it. Returns the paths whose modes were changed; empty when
    // everything was private already. False in `ok` when the folder could
    // not be made.
    QStringList secure(bool* ok = nullptr) const;
    // Creates `name` in the folder as an empty 0600 file unless it exists
    // (then it is only tightened): a file SQLite creates takes the umask,
    // and the journals it adds later take the mode of the database file.
    bool createFile(const QString& name) const;

    const QString& path() const { return m_directory; }

private:
    QString m_directory;
};
