#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// The current application's icon, rounded; without an icon, a faint rounded
// square with the application glyph.
class AppIconView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool placeholder READ isPlaceholder)
public:
    AppIconView(int side, QWidget* parent = nullptr);

    // Repaints only when the icon differs from the one shown.
    void setIcon(const QIcon& icon);
    const QIcon& icon() const { return m_icon; }
    bool isPlaceholder() const { return m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    QIcon m_icon;
    QPixmap m_pixmap; // rounded copy of m_icon at the last device pixel ratio
};
