#pragma once

#include <QString>
#include <chrono>

// The user's presence settings, read once at start from
// $XDG_CONFIG_HOME/Chronvel/Chronvel.conf:
//   [tracking]
//   idleSeconds=300   ; no input for this long is away; 0 turns it off
class PresenceSettings final {
public:
    static constexpr std::chrono::seconds defaultIdle{300};

    // Reads the file at path; a missing file or key gives the defaults, an
    // unusable value the default with one warning.
    explicit PresenceSettings(const QString& path);

    static QString defaultPath();

    std::chrono::seconds idle() const { return m_idle; }

private:
    std::chrono::seconds m_idle = defaultIdle;
};
