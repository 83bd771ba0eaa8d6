#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// What a devices folder holds, as the dashboard shows it: one entry per
// <device id>/ folder, with the files fit to read and, worded for a person,
// anything wrong with them. A problem of one device never hides another.
struct DeviceCopy {
    QString id;
    QString name;
    bool thisDevice = false;
    QString written; // stored time text, UTC; empty when unknown
    std::int64_t sessions = 0;
    QString firstDay; // "2026-11-02", from the files' days and months
    QString lastDay;
    QStringList files; // the day and month files to read, oldest first
    QStringList problems;
};

class DeviceFolder final {
public:
    // thisDeviceId: the id this computer writes under (its copy is listed
    // but its live file is what the dashboard reads for it).
    DeviceFolder(QString folder, QString thisDeviceId);

    QList<DeviceCopy> scan() const;

    // Whether the file at path looks like a whole SQLite database: its
    // header, and a length that matches the page count the header gives.
    static QString damage(const QString& path);

private:
    QString m_folder;
    QString m_thisDeviceId;
};
