/*
 * Turns a manifest into device.json in a device's folder and back. write() builds the whole JSON
 * object, with a nested object for each month key, and replaces the file in one step. read() is
 * lenient about single fields, which fall back to a default, but gives nothing when the file
 * cannot be opened or does not hold a JSON object. monthJson() and printFrom() mirror each other
 * and must change together.
 */
#include "devices/DeviceManifest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

constexpr auto fileName = "device.json";

QJsonObject monthJson(const MonthFiles::Print& print)
{
    // idSum is written as text because a sum of ids can outgrow 2^53, above which JSON readers
    // that hold numbers as doubles lose digits.
    return {{QStringLiteral("rows"), qint64(print.rows)},
            {QStringLiteral("seconds"), print.seconds},
            {QStringLiteral("highestId"), qint64(print.highestId)},
            {QStringLiteral("idSum"), QString::number(print.idSum)},
            {QStringLiteral("lastEnd"), QString::fromStdString(print.lastEnd)}};
}

MonthFiles::Print printFrom(const QJsonObject& json)
{
    MonthFiles::Print print;
    print.rows = json.value(QStringLiteral("rows")).toInteger();
    print.seconds = json.value(QStringLiteral("seconds")).toDouble();
    print.highestId = json.value(QStringLiteral("highestId")).toInteger();
    // A missing idSum becomes an empty string, which toLongLong() turns into 0.
    print.idSum = json.value(QStringLiteral("idSum")).toString().toLongLong();
    print.lastEnd = json.value(QStringLiteral("lastEnd")).toString().toStdString();
    return print;
}

} // namespace

bool DeviceManifest::write(const QString& folder) const
{
    QJsonObject months;
    for (const auto& [month, print] : this->months)
        months.insert(QString::fromStdString(month), monthJson(print));
    const QJsonObject json{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("schemaVersion"), schemaVersion},
                           {QStringLiteral("rows"), qint64(rows)},
                           {QStringLiteral("written"), written},
                           {QStringLiteral("chronvelVersion"), chronvelVersion},
                           {QStringLiteral("months"), months}};
    QSaveFile file(QDir(folder).filePath(QLatin1String(fileName)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
    return file.commit();
}

std::optional<DeviceManifest> DeviceManifest::read(const QString& folder)
{
    QFile file(QDir(folder).filePath(QLatin1String(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 4 MiB (1 << 22 bytes); a manifest cut short there no longer parses, so it
    // yields nothing.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 22));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    DeviceManifest manifest;
    manifest.id = json.value(QStringLiteral("id")).toString();
    manifest.name = json.value(QStringLiteral("name")).toString();
    // -1 stands for a missing version, so that it cannot pass for currentSchema, the struct's own
    // default.
    manifest.schemaVersion = json.value(QStringLiteral("schemaVersion")).toInt(-1);
    manifest.rows = json.value(QStringLiteral("rows")).toInteger();
    manifest.written = json.value(QStringLiteral("written")).toString();
    manifest.chronvelVersion = json.value(QStringLiteral("chronvelVersion")).toString();
    const QJsonObject months = json.value(QStringLiteral("months")).toObject();
    for (auto it = months.begin(); it != months.end(); ++it) {
        // Only keys that MonthFiles can parse are kept: "2026-11" and "2026-12-14" pass, "2026-13"
        // is dropped. MonthFiles::start() and end() rely on such keys.
        if (MonthFiles::keyOf(MonthFiles::fileName(it.key().toStdString())))
            manifest.months[it.key().toStdString()] = printFrom(it.value().toObject());
    }
    return manifest;
}
