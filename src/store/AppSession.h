#pragma once

#include "store/StoredTime.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// One stretch of time during which one application stayed frontmost, and its
// row in "app_sessions".
struct AppSession {
    std::optional<std::int64_t> id; // row id once stored
    QString bundleID;
    QString appName;
    TimePoint startTime;
    std::optional<TimePoint> endTime; // absent while the session is open
    double duration = 0;              // seconds, not rounded

    // The column names, in column order.
    enum class CodingKey { id, bundleID, appName, startTime, endTime, duration };
    static constexpr std::array<const char*, 6> codingKeys = {"id",        "bundleID", "appName",
                                                              "startTime", "endTime",  "duration"};
    // Exact, case-sensitive lookup; any other text names no key.
    static std::optional<CodingKey> codingKey(QStringView name);

    // The six column/value pairs in key order. Absent values are null
    // QVariants (SQL NULL); times are stored time text; duration is a double.
    using Row = std::array<std::pair<QString, QVariant>, 6>;
    Row encode() const;

    // Reads the six columns by name (NULL id and endTime read as absent);
    // nothing when a column is missing or holds a value of the wrong kind.
    static std::optional<AppSession> decode(const QVariantMap& row);

    bool operator==(const AppSession&) const = default;
};
