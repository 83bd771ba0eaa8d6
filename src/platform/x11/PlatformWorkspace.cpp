#include "platform/PlatformWorkspace.h"

#include <QDesktopServices>

namespace {

// Placeholder until the X11 backend lands: reports no applications.
class X11Workspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return {}; }
    QList<RunningApplication> runningApplications() const override { return {}; }
    std::optional<QString> applicationPath(const QString&) const override { return {}; }
    QIcon iconForFile(const QString&) const override { return {}; }
    bool openURL(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

std::unique_ptr<Workspace> createPlatformWorkspace()
{
    return std::make_unique<X11Workspace>();
}
