#include "devices/DeviceCopier.h"

#include "devices/CopyWriter.h"
#include "devices/DeviceManifest.h"
#include "devices/DevicesLog.h"
#include "store/StoredTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace {

// A day: removals from old months (and anything else a quick round cannot
// see) reach the copies at least this often.
constexpr auto checkEvery = std::chrono::hours(24);

std::int64_t rowsOf(const MonthFiles::Prints& prints)
{
    std::int64_t rows = 0;
    for (const auto& [key, print] : prints)
        rows += print.rows;
    return rows;
}

std::int64_t highestIdOf(const MonthFiles::Prints& prints)
{
    std::int64_t highest = 0;
    for (const auto& [key, print] : prints)
        highest = std::max(highest, print.highestId);
    return highest;
}

} // namespace

DeviceCopier::DeviceCopier(DeviceSettings settings, QString deviceId, QString livePath,
                           std::chrono::milliseconds interval, Clock clock, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_deviceId(std::move(deviceId)),
      m_livePath(std::move(livePath)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] { request(false); });
}

DeviceCopier::~DeviceCopier()
{
    finish(std::chrono::milliseconds(0));
}

QString DeviceCopier::deviceFolder() const
{
    return QDir(m_settings.folder()).filePath(m_deviceId);
}

QString DeviceCopier::problemText(bool chinese) const
{
    std::lock_guard lock(m_mutex);
    return chinese ? m_problemChinese : m_problem;
}

QString DeviceCopier::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

void DeviceCopier::start()
{
    if (!isEnabled() || m_thread.joinable())
        return;
    m_writer = std::make_unique<CopyWriter>(m_livePath.toStdString(), deviceFolder().toStdString());
    m_due = true;
    m_full = false; // the first round checks what changed since device.json
    m_thread = std::thread([this] { run(); });
    m_timer.start();
}

void DeviceCopier::requestFullRound()
{
    request(true);
}

void DeviceCopier::request(bool full)
{
    {
        std::lock_guard lock(m_mutex);
        m_due = true;
        m_full = m_full || full;
    }
    m_wake.notify_all();
}

void DeviceCopier::finish(std::chrono::milliseconds timeout)
{
    m_timer.stop();
    if (!m_thread.joinable())
        return;
    {
        std::unique_lock lock(m_mutex);
        m_due = timeout.count() > 0;
        m_stopping = true;
        m_wake.notify_all();
        // The last round: what changed since the previous one reaches the
        // folder unless the disk holds it up past the bound.
        if (!m_wake.wait_for(lock, timeout, [this] { return m_idle && !m_due; }))
            qCWarning(chronvelDevices, "the last copy for other devices did not finish in time");
    }
    m_writer->interrupt();
    m_thread.join();
}

void DeviceCopier::run()
{
    auto lastCheck = std::chrono::steady_clock::now();
    bool checked = false;
    for (;;) {
        Kind kind = Kind::usual;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_due || m_stopping; });
            if (!m_due)
                return;
            m_due = false;
            m_idle = false;
            if (m_full)
                kind = Kind::full;
            else if (!checked || std::chrono::steady_clock::now() - lastCheck > checkEvery)
                kind = Kind::check;
            m_full = false;
        }
        const bool wrote = round(*m_writer, kind);
        if (kind != Kind::usual) {
            lastCheck = std::chrono::steady_clock::now();
            checked = true;
        }
        bool stopping = false;
        {
            std::lock_guard lock(m_mutex);
            m_idle = true;
            stopping = m_stopping;
        }
        m_wake.notify_all();
        if (wrote)
            QMetaObject::invokeMethod(this, &DeviceCopier::copied, Qt::QueuedConnection);
        if (stopping)
            return;
    }
}

bool DeviceCopier::round(CopyWriter& writer, Kind kind)
{
    const QString folder = deviceFolder();
    const QFileInfo root(m_settings.folder());
    // The sync folder itself is the user's to make: a mistyped path must not
    // quietly become a folder that nothing syncs.
    if (!root.isDir()) {
        setProblem(QStringLiteral("The devices folder %1 does not exist").arg(root.filePath()),
                   QStringLiteral("设备文件夹 %1 不存在").arg(root.filePath()));
        return false;
    }
    if (!QDir().mkpath(folder) || ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        setProblem(QStringLiteral("The devices folder %1 cannot be written").arg(folder),
                   QStringLiteral("无法写入设备文件夹 %1").arg(folder));
        return false;
    }
    bool wrote = false;
    try {
        if (!m_primed) {
            writer.removeLeftovers();
            if (const auto manifest = DeviceManifest::read(folder);
                manifest && manifest->id == m_deviceId)
                m_prints = manifest->months;
            m_primed = true;
        }
        const bool changed = writer.liveChanged();
        if (!changed && kind == Kind::usual) {
            setProblem({});
            return false;
        }
        const auto clock = m_clock();
        const std::string currentMonth = StoredTime::format(clock).left(7).toStdString();
        // A check trusts what device.json says of the files and looks only
        // at what may have changed since: rows added above the highest id it
        // knows, and today's and yesterday's files. Should the row count or
        // the highest id then disagree with the file (rows removed by hand,
        // a backup put back), every file is compared after all.
        if (kind == Kind::check) {
            const auto [count, highest] = writer.countAndHighestId();
            if (m_prints.empty() || highest < highestIdOf(m_prints))
                kind = Kind::full;
            else
                m_expectedRows = count;
        }
        MonthFiles::Prints now;
        if (kind == Kind::full) {
            now = writer.allPrints(currentMonth);
        } else {
            if (kind == Kind::check) {
                for (const std::string& key : writer.keysAbove(highestIdOf(m_prints), currentMonth))
                    now[key] = writer.printOf(key);
            }
            // The tracker writes sessions that started today or, just after
            // midnight, yesterday; after the turn of a month, yesterday's
            // file is the month just over.
            for (const auto at : {clock - std::chrono::hours(24), clock}) {
                const std::string key =
                    MonthFiles::keyFor(StoredTime::format(at).toStdString(), currentMonth);
                const MonthFiles::Print print = writer.printOf(key);
                if (print.rows > 0 || m_prints.count(key))
                    now[key] = print;
            }
        }
        for (const auto& [key, print] : now) {
            const QString file =
                QDir(folder).filePath(QString::fromStdString(MonthFiles::fileName(key)));
            const auto known = m_prints.find(key);
            if (print.rows == 0) {
                writer.removeMonth(key);
                wrote = wrote || known != m_prints.end();
                m_prints.erase(key);
                continue;
            }
            if (known == m_prints.end() || !(known->second == print) || !QFileInfo::exists(file)) {
                writer.writeMonth(key);
                m_prints[key] = print;
                wrote = true;
            }
            if (MonthFiles::isDay(key))
                continue;
            // A month that is over replaces its day files. Readers count a
            // session once by its id, so the moment both exist is harmless.
            for (auto it = m_prints.lower_bound(key + "-");
                 it != m_prints.end() && it->first.compare(0, 8, key + "-") == 0;) {
                writer.removeMonth(it->first);
                it = m_prints.erase(it);
                wrote = true;
            }
        }
        if (kind == Kind::full) {
            for (auto it = m_prints.begin(); it != m_prints.end();) {
                if (now.count(it->first)) {
                    ++it;
                    continue;
                }
                writer.removeMonth(it->first);
                it = m_prints.erase(it);
                wrote = true;
            }
        }
        if (wrote || !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("device.json")))) {
            DeviceManifest manifest;
            manifest.id = m_deviceId;
            manifest.name = m_settings.name();
            manifest.written = StoredTime::format(clock);
            manifest.chronvelVersion = QCoreApplication::applicationVersion();
            manifest.months = m_prints;
            manifest.rows = rowsOf(m_prints);
            if (!manifest.write(folder))
                throw CopyWriter::CopyError("cannot write device.json");
            wrote = true;
        }
        setProblem({});
        if (kind == Kind::check && rowsOf(m_prints) != m_expectedRows)
            return round(writer, Kind::full) || wrote;
    } catch (const CopyWriter::CopyError& error) {
        const QString detail = QString::fromUtf8(error.what());
        setProblem(QStringLiteral("Copies for other devices are not written: %1").arg(detail),
                   QStringLiteral("未写入其他设备的副本：%1").arg(detail));
    }
    return wrote;
}

void DeviceCopier::setProblem(const QString& problem, const QString& chinese)
{
    {
        std::lock_guard lock(m_mutex);
        if (problem == m_problem)
            return;
        m_problem = problem;
        m_problemChinese = chinese;
    }
    if (!problem.isEmpty())
        qCWarning(chronvelDevices, "%s", qPrintable(problem));
    QMetaObject::invokeMethod(this, &DeviceCopier::problemChanged, Qt::QueuedConnection);
}
