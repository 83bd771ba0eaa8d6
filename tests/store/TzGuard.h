#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Switches the process time zone for the lifetime of the guard.
class TzGuard {
public:
    explicit TzGuard(const char* zone)
        : m_saved(qgetenv("TZ")), m_hadTz(qEnvironmentVariableIsSet("TZ"))
    {
        set(zone);
    }
    ~TzGuard()
    {
        if (m_hadTz)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    void set(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_hadTz;
};
