/*
 * Steers Qt's choice and set-up of its platform plugin through environment variables, leaving
 * alone what the user has set.
 */
#include "app/UiPlatform.h"

#include "platform/SessionType.h"

std::optional<QByteArray> uiPlatformFor(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return std::nullopt;
    if (!isWaylandSession(environment) || environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return std::nullopt;
    return QByteArray("xcb");
}

void chooseUiPlatform()
{
    if (const std::optional<QByteArray> platform =
            uiPlatformFor(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", *platform);
}

namespace {

constexpr char noSharedMemory[] = "QT_XCB_NO_MITSHM";

} // namespace

bool sendImagesInline()
{
    if (qEnvironmentVariableIsSet(noSharedMemory))
        return false;
    qputenv(noSharedMemory, "1");
    return true;
}

// Only for a caller that got true from sendImagesInline(); otherwise this would remove the user's
// own setting.
void forgetImagesInline()
{
    qunsetenv(noSharedMemory);
}
