/*
 * Converts an application session to and from its database row. The key table ties the two
 * together: encode() takes column names from it by index, and decode() finds the same names in the
 * row, whatever their order. Times pass through StoredTime as text both ways, and one unreadable
 * column makes decode() refuse the whole row.
 */
#include "store/AppSession.h"

std::optional<AppSession::CodingKey> AppSession::codingKey(QStringView name)
{
    // The index becomes the enum value, so codingKeys and CodingKey must keep the same order:
    // "startTime" at index 3 gives CodingKey::startTime.
    for (std::size_t i = 0; i < codingKeys.size(); ++i) {
        if (name == QLatin1StringView(codingKeys[i]))
            return static_cast<CodingKey>(i);
    }
    return std::nullopt;
}

AppSession::Row AppSession::encode() const
{
    auto time = [](const std::optional<TimePoint>& t) {
        return t ? QVariant(StoredTime::format(*t)) : QVariant();
    };
    return {{
        {codingKeys[0], id ? QVariant(qint64(*id)) : QVariant()},
        {codingKeys[1], QVariant(bundleID)},
        {codingKeys[2], QVariant(appName)},
        {codingKeys[3], time(startTime)},
        {codingKeys[4], time(endTime)},
        {codingKeys[5], QVariant(duration)},
    }};
}

std::optional<AppSession> AppSession::decode(const QVariantMap& row)
{
    // Keeps a missing column (nullopt) apart from one that holds NULL (a null QVariant); only the
    // first fails for id and endTime.
    auto value = [&](const char* key) -> std::optional<QVariant> {
        const auto it = row.constFind(QLatin1StringView(key));
        if (it == row.constEnd())
            return std::nullopt;
        return *it;
    };
    const auto id = value("id"), bundle = value("bundleID"), name = value("appName"),
               start = value("startTime"), end = value("endTime"), duration = value("duration");
    if (!id || !bundle || !name || !start || !end || !duration)
        return std::nullopt;

    AppSession session;
    if (!id->isNull()) {
        bool ok = false;
        session.id = id->toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Checked by type because toString() would also turn a number into text.
    if (bundle->typeId() != QMetaType::QString || name->typeId() != QMetaType::QString)
        return std::nullopt;
    session.bundleID = bundle->toString();
    session.appName = name->toString();

    const auto startTime = StoredTime::parse(start->toString());
    if (!startTime)
        return std::nullopt;
    session.startTime = *startTime;
    // NULL means the session is still open; text that does not parse is an error, not an open
    // session.
    if (!end->isNull()) {
        session.endTime = StoredTime::parse(end->toString());
        if (!session.endTime)
            return std::nullopt;
    }
    bool ok = false;
    session.duration = duration->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return session;
}
