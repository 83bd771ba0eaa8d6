#pragma once

#include "detail/HoverAnimation.h"
#include "store/AppUsageSummary.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// One line of today's list: the application's icon, its name and today's
// total. Under the pointer the row gets a faint background and the total turns
// yellow, both eased over 0.12 s. A click does nothing.
class AppRow final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool hovering READ isHovering)
public:
    explicit AppRow(QWidget* parent = nullptr);

    // Shows an entry with the icon found for it (null for the placeholder).
    // Repaints only what differs from the entry shown before.
    void setUsage(const AppUsageSummary& usage, const QIcon& icon);

    const QString& bundleID() const { return m_bundleID; }
    const QString& appName() const { return m_appName; }
    const QString& durationText() const { return m_durationText; }
    // The name as painted in the current width.
    QString displayedName() const;
    bool hasIcon() const { return !m_icon.isNull(); }
    const QIcon& icon() const { return m_icon; }

    bool isHovering() const { return m_hover.isHovering(); }
    // The colours in use at this moment of the hover animation.
    QColor backgroundColor() const;
    QColor durationColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF nameRect() const;
    const QPixmap& iconPixmap();

    QString m_bundleID;
    QString m_appName;
    QString m_durationText;
    QIcon m_icon;
    QPixmap m_iconPixmap; // rounded copy of m_icon at the last device pixel ratio
    HoverAnimation m_hover;
};
