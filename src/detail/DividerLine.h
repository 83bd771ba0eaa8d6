#pragma once

#include <QColor>
#include <QWidget>

// A thin separator line in the separator colour, optionally washed over with
// a second colour (the yellow line under the panel's header).
class DividerLine final : public QWidget {
    Q_OBJECT
public:
    // A horizontal line one pixel tall and as wide as its layout makes it.
    explicit DividerLine(QWidget* parent = nullptr);
    // A vertical line of a fixed length, one pixel wide.
    DividerLine(int length, QWidget* parent);

    void setOverlay(const QColor& overlay);
    const QColor& overlay() const { return m_overlay; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_overlay = Qt::transparent;
};
