#pragma once

#include "devices/MonthFiles.h"

#include <QString>
#include <cstdint>
#include <optional>

// device.json beside a device's month files: who wrote them, when, in which
// schema, and what each month held, so the next run (or another computer)
// knows without opening every file.
struct DeviceManifest {
    // Raised when the copies' layout or schema changes in a way an older
    // reader would misread.
    static constexpr int currentSchema = 1;

    QString id;
    QString name;
    int schemaVersion = currentSchema;
    std::int64_t rows = 0;
    QString written; // stored time text, UTC
    QString chronvelVersion;
    MonthFiles::Prints months;

    // Written whole under a temporary name, then renamed into place.
    bool write(const QString& folder) const;
    // Nothing when the file is missing or not a manifest.
    static std::optional<DeviceManifest> read(const QString& folder);
};
