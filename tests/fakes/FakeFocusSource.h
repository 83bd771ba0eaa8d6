#pragma once

#include "platform/FocusSource.h"

#include <QHash>
#include <QRegion>

// A desktop under the test's control: it reports what the test sets, counts
// the questions it is asked and emits activations on request.
class FakeFocusSource final : public FocusSource {
    Q_OBJECT
public:
    std::optional<RunningApplication> frontmost;
    QList<RunningApplication> running;
    QHash<QString, QString> installedPaths; // bundleID -> path
    QHash<QString, QIcon> fileIcons;        // path -> icon
    QList<QUrl> openedURLs;
    mutable int applicationPathCalls = 0;
    mutable int iconForFileCalls = 0;
    bool compositing = true;
    QString limitationText;
    QList<QWindow*> shownOnAllDesktops;    // one entry per request
    QHash<QWindow*, QRegion> inputRegions; // the last region asked for per window
    const AppNames* names = nullptr;       // the installed applications' names, if any

    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    QList<RunningApplication> runningApplications() const override { return running; }
    std::optional<QString> applicationPath(const QString& bundleID) const override
    {
        ++applicationPathCalls;
        const auto it = installedPaths.constFind(bundleID);
        return it == installedPaths.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QIcon iconForFile(const QString& path) const override
    {
        ++iconForFileCalls;
        return fileIcons.value(path);
    }
    bool openURL(const QUrl& url) override
    {
        openedURLs.append(url);
        return true;
    }

    void showOnAllDesktops(QWindow* window) override { shownOnAllDesktops.append(window); }
    bool isCompositing() const override { return compositing; }
    void setInputRegion(QWindow* window, const QRegion& region) override
    {
        inputRegions.insert(window, region);
    }
    void setCompositing(bool value)
    {
        compositing = value;
        emit compositingChanged(value);
    }

    QString limitation() const override { return limitationText; }
    const AppNames* applicationNames() const override { return names; }
    void setLimitation(const QString& text)
    {
        limitationText = text;
        emit limitationChanged();
    }

    // Makes the application frontmost and announces it.
    void activate(const RunningApplication& application)
    {
        frontmost = application;
        anythingActive = true;
        emit applicationActivated(application);
    }

    // Nothing is frontmost any more since this moment; the last application
    // stays frontmost as far as the desktop is asked, as on X11.
    void emptyDesktop(std::chrono::steady_clock::time_point since)
    {
        anythingActive = false;
        emit nothingActive(since);
    }
    // A window of the frontmost application is active again: no activation.
    void reactivateSame() { anythingActive = true; }
    bool anythingActive = true;
    bool isAnythingActive() const override { return anythingActive; }

    static RunningApplication app(const QString& bundleID, const QString& name, qint64 pid = 0)
    {
        return RunningApplication{name, bundleID, QIcon(), pid, {}};
    }
};
