#include "menubar/MenuBarController.h"

#include "menubar/MenuItems.h"
#include "menubar/MenuShortcuts.h"
#include "menubar/TrayGlyph.h"
#include "platform/FocusSource.h"
#include "store/DataStore.h"
#include "support/text/L10n.h"
#include "support/text/TimeFormatter.h"
#include "tracking/AppTracker.h"
#include "tracking/UserActions.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

QString tr2(const char* chinese, const char* english)
{
    return QString::fromUtf8(L10n::isChinese() ? chinese : english);
}

} // namespace

MenuBarController::MenuBarController(AppTracker& tracker, DataStore& store, FocusSource& focus,
                                     QObject* parent)
    : QObject(parent), m_tracker(tracker), m_store(store), m_focus(focus),
      m_menu(std::make_unique<QMenu>()), m_refreshTimer(this)
{
    m_menu->setObjectName(QStringLiteral("chronvelMenu"));
    new MenuShortcuts(*m_menu);
    m_refreshTimer.setObjectName(QStringLiteral("menuRefresh"));
    // The StatusNotifier path (DBusMenu) asks for this too before it shows
    // the menu on the desktop's side.
    // Whether it is open is taken from these two signals rather than from
    // the widget, which a menu shown by the desktop's side never maps.
    // The figures shown are the last read; a fresh read is asked for the
    // next opening (the file is never read on this thread).
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        m_open = false;
        buildMenu();
        m_open = true;
        m_tracker.refreshToday();
    });
    // A rebuild skipped while the menu was open is made once it has closed,
    // after the chosen item has been delivered: building at once would
    // delete that item under Qt's feet.
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] {
        m_open = false;
        if (m_stale)
            QMetaObject::invokeMethod(this, &MenuBarController::buildMenu, Qt::QueuedConnection);
    });
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::setup()
{
    setupIcon();
    setupContents();
}

void MenuBarController::setupIcon()
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    configureButton();
}

void MenuBarController::setupContents()
{
    if (m_following)
        return;
    m_following = true;
    buildMenu();
    startAutoRefresh();
    connect(&m_tracker, &AppTracker::trackingChanged, this, &MenuBarController::buildMenu);
    // New figures read from the file (an open menu takes them when it closes).
    connect(&m_tracker, &AppTracker::todayUsageChanged, this, &MenuBarController::buildMenu);
    connect(&m_focus, &FocusSource::limitationChanged, this, &MenuBarController::buildMenu);
    connect(&m_store, &DataStore::savingProblemChanged, this, &MenuBarController::buildMenu);
    connect(&m_store, &DataStore::noticeChanged, this, &MenuBarController::buildMenu);
    // Once the orb is up and start-up is over, not when the user clicks.
    QTimer::singleShot(prepareDelayMs, this, &MenuBarController::prepareMenu);
}

// The first opening of a menu pays for more than its items: the style's
// polish, the native window, and the fonts its texts need, among them one
// that has the toggle's symbols (⏸ and ▶ are in few fonts). Done here at idle time,
// the first click opens the menu as fast as any later one.
void MenuBarController::prepareMenu()
{
    if (m_menu->isVisible())
        return;
    m_menu->ensurePolished();
    const QFontMetrics metrics(m_menu->font());
    metrics.horizontalAdvance(QStringLiteral("⏸▶…"));
    m_menu->sizeHint();
    m_menu->winId();
}

void MenuBarController::configureButton()
{
    // A monochrome glyph in the panel's text colour reads on light and dark
    // panels alike; the tooltip carries the accessible name.
    new TrayGlyph(*m_statusItem);
    m_statusItem->setToolTip(QStringLiteral("Chronvel"));
    m_statusItem->setContextMenu(m_menu.get());
    // A click opens the menu too, not only the context click.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
                    m_menu->popup(QCursor::pos());
            });
    // Shown also when no tray host runs yet; Qt shows it once one appears.
    m_statusItem->show();
}

QStringList MenuBarController::statusLines() const
{
    QStringList lines;
    if (const QString limitation = m_focus.limitation(); !limitation.isEmpty())
        lines.append(limitation);
    if (m_moreStatusLines)
        lines.append(m_moreStatusLines());
    return lines;
}

void MenuBarController::buildMenu()
{
    // The menu the user has open stays as it is; the next opening is built
    // afresh anyway.
    m_stale = m_open;
    if (m_open)
        return;
    QMenu* menu = m_menu.get();
    menu->clear();

    // The open session counts at its current length, once.
    const QList<AppUsageSummary> usage = m_tracker.todayUsage();
    double total = 0;
    for (const AppUsageSummary& entry : usage)
        total += entry.totalDuration;

    menu->addAction(MenuItems::titleItem(tr2("今日", "Today") + QStringLiteral("  ") +
                                             TimeFormatter::compact(total),
                                         true, QStringLiteral("menuHeader"), menu));
    // Sessions that cannot be written are said where the user looks.
    if (const QString problem = m_store.savingProblem(); !problem.isEmpty()) {
        QAction* warning = MenuItems::titleItem(tr2("未在保存：", "Not saving: ") + problem, false,
                                                QStringLiteral("menuStatus"), menu);
        warning->setObjectName(QStringLiteral("savingProblem"));
        menu->addAction(warning);
    }
    // What opening the file repaired, said for the rest of the run.
    if (const QString notice = m_store.notice().text(L10n::isChinese()); !notice.isEmpty()) {
        QAction* line = MenuItems::titleItem(notice, false, QStringLiteral("menuStatus"), menu);
        line->setObjectName(QStringLiteral("storeNotice"));
        menu->addAction(line);
    }
    for (const QString& line : statusLines())
        menu->addAction(MenuItems::titleItem(line, false, QStringLiteral("menuStatus"), menu));
    menu->addSeparator();

    if (!usage.isEmpty()) {
        const QList<RunningApplication> running = m_focus.runningApplications();
        for (qsizetype i = 0; i < qMin<qsizetype>(usage.size(), 5); ++i) {
            const AppUsageSummary& entry = usage[i];
            // Named in the language of this build, whatever the rows were stored in.
            const QString name = menu->fontMetrics().elidedText(
                m_focus.applicationName(entry.bundleID, entry.appName), Qt::ElideRight,
                MenuItems::rowNameWidth);
            QString text = QStringLiteral("  ") + MenuItems::escaped(name) + QStringLiteral("   ") +
                           TimeFormatter::compact(entry.totalDuration);
            if (const std::optional<QString> note =
                    m_rowNote ? m_rowNote(entry.bundleID) : std::nullopt)
                text += QStringLiteral("  · ") + MenuItems::escaped(*note);
            QAction* row = menu->addAction(text);
            if (const QIcon icon = m_focus.applicationIcon(entry.bundleID, running); !icon.isNull())
                row->setIcon(MenuItems::rowIcon(icon));
            // Which application, for a menu drawn elsewhere (MenuExport).
            row->setData(entry.bundleID);
            row->setEnabled(false);
        }
        menu->addSeparator();
    }

    QAction* toggle =
        menu->addAction(m_tracker.isTracking() ? tr2("⏸  暂停追踪", "⏸  Pause")
                                               : tr2("▶  继续追踪", "▶  Resume"));
    toggle->setObjectName(QStringLiteral("toggle"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Queued: the menu has closed by the time the toggle rebuilds it.
    connect(toggle, &QAction::triggered, this, &MenuBarController::handleToggle,
            Qt::QueuedConnection);

    QAction* dashboard = menu->addAction(tr2("打开数据看板", "Open Dashboard"));
    dashboard->setObjectName(QStringLiteral("dashboard"));
    dashboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(dashboard, &QAction::triggered, this, &MenuBarController::handleOpenDashboard);

    menu->addSeparator();

    QAction* quit = menu->addAction(tr2("退出 Chronvel", "Quit Chronvel"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &MenuBarController::quitRequested);
}

void MenuBarController::startAutoRefresh()
{
    m_refreshTimer.setInterval(60'000);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MenuBarController::buildMenu,
            Qt::QueuedConnection);
    m_refreshTimer.start();
}

void MenuBarController::handleToggle()
{
    UserActions::togglePause(m_tracker);
    buildMenu();
}

void MenuBarController::handleOpenDashboard()
{
    UserActions::openDashboard(m_focus);
}
