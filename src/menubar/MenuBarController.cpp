#include "menubar/MenuBarController.h"

#include "platform/Workspace.h"
#include "store/DataStore.h"
#include "support/Dashboard.h"
#include "support/L10n.h"
#include "support/Symbols.h"
#include "support/TimeFormatter.h"
#include "tracking/AppTracker.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QWidgetAction>

namespace {

QString tr2(const char* chinese, const char* english)
{
    return QString::fromUtf8(L10n::isChinese() ? chinese : english);
}

// The icon scaled into a 16 x 16 image, as the rows show it.
QIcon rowIcon(const QIcon& icon)
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    return QIcon(image);
}

// The header reads as a title: bold, in the text colour, though it cannot be
// chosen (a plain disabled item would be greyed out).
QAction* headerItem(const QString& text, QMenu* menu)
{
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("menuHeader"));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(13);
    label->setFont(bold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
    label->setContentsMargins(12, 4, 12, 4);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}

// The stopwatch in the text colour with a thin halo of the opposite lightness,
// so it stays readable on light and dark panels alike.
QIcon trayIcon(const QColor& ink)
{
    const QColor halo = ink.lightness() < 128 ? QColor(255, 255, 255, 170) : QColor(0, 0, 0, 170);
    const QPainterPath glyph = Symbols::path(Symbols::Symbol::Timer);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal scale = size / 26.0;
        painter.translate(size / 2.0 - 12 * scale, size / 2.0 - 12 * scale);
        painter.scale(scale, scale);
        painter.setPen(QPen(halo, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(halo);
        painter.drawPath(glyph);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(glyph);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

MenuBarController::MenuBarController(AppTracker& tracker, DataStore& store, Workspace& workspace,
                                     QObject* parent)
    : QObject(parent), m_tracker(tracker), m_store(store), m_workspace(workspace)
{}

MenuBarController::~MenuBarController() = default;

void MenuBarController::setup()
{
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    configureButton();
    buildMenu();
    startAutoRefresh();
    connect(&m_tracker, &AppTracker::trackingChanged, this, &MenuBarController::buildMenu);
    connect(&m_store, &DataStore::savingProblemChanged, this, &MenuBarController::buildMenu);
}

void MenuBarController::configureButton()
{
    // A monochrome glyph in the panel's text colour reads on light and dark
    // panels alike; the tooltip carries the accessible name.
    m_statusItem->setIcon(trayIcon(QPalette().color(QPalette::WindowText)));
    m_statusItem->setToolTip(QStringLiteral("Chronvel"));
    // A click opens the menu too, not only the context click.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_menu)
                    m_menu->popup(QCursor::pos());
            });
    // Shown also when no tray host runs yet; Qt shows it once one appears.
    m_statusItem->show();
}

void MenuBarController::buildMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("chronvelMenu"));

    const QList<AppUsageSummary> usage = m_store.todayUsage();
    double total = 0;
    for (const AppUsageSummary& entry : usage)
        total += entry.totalDuration;

    menu->addAction(headerItem(
        tr2("今日", "Today") + QStringLiteral("  ") + TimeFormatter::compact(total), menu.get()));
    // Sessions that cannot be written are said where the user looks.
    if (const QString problem = m_store.savingProblem(); !problem.isEmpty()) {
        QAction* warning = menu->addAction(tr2("未在保存：", "Not saving: ") + problem);
        warning->setObjectName(QStringLiteral("savingProblem"));
        warning->setEnabled(false);
    }
    menu->addSeparator();

    if (!usage.isEmpty()) {
        for (qsizetype i = 0; i < qMin<qsizetype>(usage.size(), 5); ++i) {
            const AppUsageSummary& entry = usage[i];
            QAction* row =
                menu->addAction(QStringLiteral("  ") + entry.appName + QStringLiteral("   ") +
                                TimeFormatter::compact(entry.totalDuration));
            if (const QIcon icon = m_workspace.installedIcon(entry.bundleID); !icon.isNull())
                row->setIcon(rowIcon(icon));
            row->setEnabled(false);
        }
        menu->addSeparator();
    }

    QAction* toggle =
        menu->addAction(m_tracker.isTracking() ? tr2("⏸  暂停追踪", "⏸  Pause")
                                               : tr2("▶  继续追踪", "▶  Resume"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(toggle, &QAction::triggered, this, &MenuBarController::handleToggle,
            Qt::QueuedConnection);

    QAction* dashboard = menu->addAction(tr2("打开数据看板", "Open Dashboard"));
    dashboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(dashboard, &QAction::triggered, this, &MenuBarController::handleOpenDashboard);

    menu->addSeparator();

    QAction* quit = menu->addAction(tr2("退出 Chronvel", "Quit Chronvel"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &MenuBarController::quitRequested);

    if (m_statusItem)
        m_statusItem->setContextMenu(menu.get());
    // The old menu may be open or be delivering its action right now.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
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
    if (m_tracker.isTracking())
        m_tracker.stopTracking();
    else
        m_tracker.startTracking();
    buildMenu();
}

void MenuBarController::handleOpenDashboard()
{
    const QUrl url = Dashboard::url();
    if (url.isValid())
        m_workspace.openURL(url);
}
