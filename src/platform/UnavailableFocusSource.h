#pragma once

#include "platform/FocusSource.h"

// The focus source of a desktop that does not tell us which window is active (an
// unknown Wayland compositor, GNOME without our extension). It never reports
// an application, so nothing is tracked, and it says why in the user's
// language: storing nothing beats storing time against the wrong program.
class UnavailableFocusSource final : public FocusSource {
    Q_OBJECT
public:
    explicit UnavailableFocusSource(std::unique_ptr<WindowServices> windows = {},
                                    QObject* parent = nullptr)
        : FocusSource(std::move(windows), parent)
    {}

    std::optional<RunningApplication> frontmostApplication() const override { return {}; }
    QList<RunningApplication> runningApplications() const override { return {}; }
    std::optional<QString> applicationPath(const QString&) const override { return {}; }
    QIcon iconForFile(const QString&) const override { return {}; }
    bool openURL(const QUrl& url) override;
    QString limitation() const override { return activeWindowHiddenText(); }

    // "Cannot see the active window on this desktop", in the current language;
    // also what other focus sources say once they lose sight of it.
    static QString activeWindowHiddenText();
};
