#include "limits/LimitSettings.h"

#include "categories/CategoryLog.h"

LimitSettings::LimitSettings(const ConfFile& conf)
{
    readGroup(conf, LimitRule::Kind::Limit);
    readGroup(conf, LimitRule::Kind::Goal);
}

void LimitSettings::readGroup(const ConfFile& conf, LimitRule::Kind kind)
{
    const bool limit = kind == LimitRule::Kind::Limit;
    const QString group = limit ? QStringLiteral("limits") : QStringLiteral("goals");
    for (const ConfFile::Item& item : conf.group(group)) {
        const std::optional<std::chrono::seconds> amount = parseAmount(item.value);
        if (!amount) {
            qCWarning(chronvelCategories,
                      "Chronvel: %s line %d: [%s] %s=%s is not an amount from 1s to 24h "
                      "(like 1h, 45m, 1h30m); ignored",
                      qPrintable(conf.path()), item.line, qPrintable(group), qPrintable(item.key),
                      qPrintable(item.value));
            continue;
        }
        m_rules.removeIf([&](const LimitRule& r) {
            return r.kind == kind && r.target.compare(item.key, Qt::CaseInsensitive) == 0;
        });
        m_rules.append({kind, item.key, *amount});
    }
}

std::optional<std::chrono::seconds> LimitSettings::parseAmount(QStringView text)
{
    // Units in falling order, each at most once: "30m 1h" is more likely a
    // slip than a meaning.
    static constexpr struct {
        char16_t unit;
        qint64 seconds;
    } units[] = {{u'h', 3600}, {u'm', 60}, {u's', 1}};
    qint64 total = 0;
    int next = 0; // the first unit still allowed
    qsizetype i = 0;
    bool any = false;
    while (true) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        if (i == text.size())
            break;
        const qsizetype start = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        // Beyond six digits no unit gives an amount within a day.
        if (i == start || i - start > 6 || i == text.size())
            return std::nullopt;
        const qint64 number = text.sliced(start, i - start).toLongLong();
        const char16_t unit = text.at(i).toLower().unicode();
        ++i;
        while (next < 3 && units[next].unit != unit)
            ++next;
        if (next == 3)
            return std::nullopt;
        total += number * units[next].seconds;
        ++next;
        any = true;
    }
    if (!any || total < 1 || total > 24 * 3600)
        return std::nullopt;
    return std::chrono::seconds(total);
}
