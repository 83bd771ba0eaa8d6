/*
 * Lists the device copies found in the devices folder, with the files that can be read and the
 * problems to show for each. scan() goes through the subfolders named by a valid device id, reads
 * each manifest, passes each data file through damage(), and derives the covered days from the
 * file keys. While doing so it gathers which folders claim which id, and a second pass reports ids
 * claimed more than once. Problems are collected as text in the result, so one bad copy does not
 * hide the others.
 */
#include "devices/DeviceFolder.h"

#include "devices/DeviceIdentity.h"
#include "devices/DeviceManifest.h"
#include "devices/MonthFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

namespace {

// Turns a file key into the first or last day it covers. A day key is both. For "2025-02" the
// first day is "2025-02-01"; for the last, the end "2025-03-01" less one day gives "2025-02-28",
// which also gets leap years right.
QString dayOf(const std::string& key, bool last)
{
    if (MonthFiles::isDay(key))
        return QString::fromStdString(key);
    if (!last)
        return QString::fromStdString(key + "-01");
    // The month's last day: the day before the next month starts.
    const QDate next =
        QDate::fromString(QString::fromStdString(MonthFiles::end(key)).left(10), Qt::ISODate);
    return next.addDays(-1).toString(Qt::ISODate);
}

} // namespace

DeviceFolder::DeviceFolder(QString folder, QString thisDeviceId)
    : m_folder(std::move(folder)), m_thisDeviceId(std::move(thisDeviceId))
{}

// Returns an empty string when nothing is found, otherwise the end of a sentence that scan() puts
// after the file name. Only the header and the length are looked at, so the file is never opened
// as a database.
QString DeviceFolder::damage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read");
    const QByteArray header = file.read(100);
    // The literal's explicit \0 counts as its 16th byte, since the terminating zero is part of
    // SQLite's signature. An empty file fails the size test.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("is not a database");
    // Header numbers are big-endian. A page size of 65536 does not fit into 16 bits and is stored
    // as 1.
    quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
    // The page count is only kept in the header by writers that also keep
    // the change counter beside it; every SQLite since 3.7 does.
    const bool countValid = qFromBigEndian<quint32>(header.constData() + 24) ==
                            qFromBigEndian<quint32>(header.constData() + 92);
    // With 4096-byte pages and a count of 25, the file needs 102400 bytes; one of 80000 has not
    // fully arrived. The product is computed in 64 bits because it can exceed 32. A longer file
    // passes.
    if (countValid && pages > 0 && file.size() < qint64(pageSize) * pages)
        return QStringLiteral("is cut short (%1 of %2 bytes)")
            .arg(file.size())
            .arg(qint64(pageSize) * pages);
    return {};
}

QList<DeviceCopy> DeviceFolder::scan() const
{
    QList<DeviceCopy> devices;
    QHash<QString, QStringList> claims; // id -> folders claiming it
    const QDir root(m_folder);
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Sync tools' own folders and anything else that is no device.
        if (!DeviceIdentity::isValidId(entry))
            continue;
        const QDir folder(root.filePath(entry));
        DeviceCopy device;
        device.id = entry;
        device.thisDevice = entry == m_thisDeviceId;
        const auto manifest = DeviceManifest::read(folder.path());
        // A missing manifest does not end the work on this folder: its files are still listed, but
        // its session count stays 0.
        if (!manifest) {
            device.problems << QStringLiteral(
                "No device.json yet: the copy may still be arriving.");
        } else {
            device.name = manifest->name;
            device.written = manifest->written;
            if (manifest->id != entry) {
                // The claim is filed under the id the manifest names, so the second pass can warn
                // at that device too, not just at this folder.
                claims[manifest->id] << entry;
                device.problems
                    << QStringLiteral("Its device.json says it is device %1.").arg(manifest->id);
            }
            if (manifest->schemaVersion > DeviceManifest::currentSchema) {
                device.problems
                    << QStringLiteral("This copy was written by a newer Chronvel (%1); update "
                                      "Chronvel on this computer to show it.")
                           .arg(manifest->chronvelVersion.isEmpty()
                                    ? QStringLiteral("format %1").arg(manifest->schemaVersion)
                                    : manifest->chronvelVersion);
                // The device is still returned, with its name and the notice, but without files,
                // so no reader opens a format it may not know.
                devices << device;
                continue;
            }
        }
        // Each folder that gets here also claims its own name. If folder B holds a manifest for A,
        // then A ends up with the claimants A and B, while B has only itself.
        claims[entry] << entry;
        if (device.name.isEmpty())
            device.name = entry.left(8);
        QStringList conflicts;
        std::string first;
        std::string last;
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            // Tested before keyOf, so a conflict copy never counts as data, whatever its name
            // would parse to.
            if (name.contains(QLatin1String(".sync-conflict-"))) {
                conflicts << name;
                continue;
            }
            const auto key = MonthFiles::keyOf(name.toStdString());
            if (!key)
                continue;
            const QString path = folder.filePath(name);
            // A damaged file is skipped before the lines below, so it adds neither to the day
            // range nor to the sessions.
            if (const QString damage = DeviceFolder::damage(path); !damage.isEmpty()) {
                device.problems << QStringLiteral("%1 %2; it is left out until a whole copy "
                                                  "arrives.")
                                       .arg(name, damage);
                continue;
            }
            device.files << path;
            // Keys compare as text in date order, also between months and days: "2025-02" sorts
            // before "2025-03-01".
            if (first.empty() || *key < first)
                first = *key;
            if (last.empty() || *key > last)
                last = *key;
            if (manifest) {
                // The count comes from the manifest, which saves opening every database. A file
                // the manifest does not list adds nothing.
                const auto print = manifest->months.find(*key);
                if (print != manifest->months.end())
                    device.sessions += print->second.rows;
            }
        }
        // Without a usable file both days stay unset.
        if (!first.empty()) {
            device.firstDay = dayOf(first, false);
            device.lastDay = dayOf(last, true);
        }
        if (!conflicts.isEmpty())
            device.problems << QStringLiteral("Sync-conflict copies found and ignored: %1.")
                                   .arg(conflicts.join(QLatin1String(", ")));
        devices << device;
    }
    // Has to wait until all folders are read, because a later folder can claim the id of an
    // earlier one.
    for (DeviceCopy& device : devices) {
        const QStringList claimants = claims.value(device.id);
        if (claimants.size() > 1)
            device.problems << QStringLiteral("The folders %1 all claim to be device %2; a copied "
                                              "data folder on another computer can do this.")
                                   .arg(claimants.join(QLatin1String(", ")), device.id);
    }
    return devices;
}
