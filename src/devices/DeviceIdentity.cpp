/*
 * Gives this computer a lasting random id, kept on disk beside a digest of its machine id. The
 * constructor does all the work: it reads the stored file, keeps the id when the digest matches or
 * cannot be compared, and otherwise makes a new id and writes it back. A failed write of a new id
 * leaves it usable in memory, with the reason in m_problem.
 */
#include "devices/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

QString newId()
{
    // Four 32-bit words are 16 bytes, so the hex text has the 32 lower-case digits isValidId()
    // asks for.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

// A digest rather than the machine id itself: the id is meant to stay on
// its machine, and the file travels with backups.
QString machineDigest(const QString& machineIdPath)
{
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray machine = file.readAll().trimmed();
    if (machine.isEmpty())
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash("chronvel-device:" + machine, QCryptographicHash::Sha256)
            .toHex()
            .left(32));
}

bool writeIdFile(const QString& path, const QString& id, const QString& machine)
{
    // The old file stays in place until commit() renames the new one over it, so a failed write
    // cannot leave half an id.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((id + QLatin1Char('\n') + machine + QLatin1Char('\n')).toLatin1());
    return file.commit();
}

} // namespace

QString DeviceIdentity::defaultMachineIdPath()
{
    return QStringLiteral("/etc/machine-id");
}

bool DeviceIdentity::isValidId(const QString& id)
{
    if (id.size() != 32)
        return false;
    for (const QChar c : id) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

DeviceIdentity::DeviceIdentity(const QString& dataDirectory, const QString& machineIdPath)
{
    const QString path = QDir(dataDirectory).filePath(QStringLiteral("device-id"));
    const QString machine = machineDigest(machineIdPath);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        // value() gives an empty array for a line that is not there, so a one-line file simply has
        // an empty digest.
        const QString stored = QString::fromLatin1(lines.value(0).trimmed());
        const QString storedMachine = QString::fromLatin1(lines.value(1).trimmed());
        if (isValidId(stored)) {
            // A file without a machine digest predates the check, or the
            // machine id cannot be read here: keep the id.
            if (storedMachine.isEmpty() || machine.isEmpty() || storedMachine == machine) {
                m_id = stored;
                if (storedMachine.isEmpty() && !machine.isEmpty())
                    writeIdFile(path, m_id, machine);
                return;
            }
            // A valid id made on another machine: control falls through to a new id, which
            // overwrites the file, so the next run finds a matching digest.
            m_copied = true;
        }
    }
    m_id = newId();
    if (!writeIdFile(path, m_id, machine))
        m_problem = QStringLiteral("cannot write %1").arg(path);
}
