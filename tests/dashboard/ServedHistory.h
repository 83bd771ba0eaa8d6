/*
 * Gives dashboard tests a live server to query. The constructor fills a temporary database, opens
 * it for reading through Usage, hands that to the Server and runs serve() on its own thread; the
 * destructor stops the server and then joins the thread.
 */
#pragma once

#include "dashboard/Server.h"
#include "dashboard/data/Usage.h"
#include "store/DataStore.h"
#include "store/StoreFixture.h"

#include <QTemporaryDir>
#include <memory>
#include <thread>
#include <unistd.h>

// The real server on a spare port over today's 50 sessions of four
// applications, serving on a thread of its own until destroyed.
class ServedHistory final {
public:
    ServedHistory()
    {
        using namespace std::chrono;
        const QString path = m_dir.filePath("served.db");
        {
            // The inner scope closes the store before Usage opens the same file.
            DataStore store(path);
            const TimePoint midnight = StoredTime::startOfDay(system_clock::now());
            // Start times are five minutes apart, the last 245 minutes after midnight. app0 and
            // app1 get 13 sessions each, app2 and app3 get 12.
            for (int i = 0; i < 50; ++i) {
                AppSession s = StoreFixture::session(QString("app%1").arg(i % 4),
                                                     midnight + minutes(5 * i), 30.0 + i);
                store.saveSession(s);
            }
            store.flush();
        }
        m_usage = std::make_unique<Usage>(path.toStdString());
        m_port = 19500 + int(getpid() % 500);
        m_server = std::make_unique<Server>(*m_usage, m_port);
        while (!m_server->bind() && m_port < 20500)
            ++m_port;
        m_serving = std::thread([this] { m_server->serve(); });
    }
    ~ServedHistory()
    {
        // Stop has to come first: join waits until serve() returns.
        m_server->stop();
        m_serving.join();
    }
    // The serving thread holds this, so the object must stay where it was built.
    ServedHistory(const ServedHistory&) = delete;
    ServedHistory& operator=(const ServedHistory&) = delete;

    int port() const { return m_port; }

private:
    // Members are destroyed in reverse order: the server goes before the Usage it refers to, and
    // the directory goes after both.
    QTemporaryDir m_dir;
    std::unique_ptr<Usage> m_usage;
    std::unique_ptr<Server> m_server;
    std::thread m_serving;
    int m_port = 0;
};
