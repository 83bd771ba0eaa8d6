#pragma once

#include <QString>

// This computer's id for its copies: random, made once and kept in the data
// directory as "device-id", never derived from the host name (two computers
// may share one, and a renamed computer is still the same device).
//
// The file also remembers a digest of the machine id it was made on, so a
// home directory copied to another computer (same file, other machine id)
// is noticed: that computer gets an id of its own, and copied() says so
// once.
class DeviceIdentity final {
public:
    static QString defaultMachineIdPath();

    // Reads or makes dataDirectory/device-id (0600).
    DeviceIdentity(const QString& dataDirectory, const QString& machineIdPath);

    const QString& id() const { return m_id; }
    // The id was made afresh because the file came from another computer.
    bool copied() const { return m_copied; }
    // Why the id could not be kept (it still works for this run).
    const QString& problem() const { return m_problem; }

    // 32 lower-case hex digits.
    static bool isValidId(const QString& id);

private:
    QString m_id;
    bool m_copied = false;
    QString m_problem;
};
