#pragma once

#include "platform/desktop/AppNames.h"

#include <mutex>
#include <thread>

// The installed applications' desktop entries as the dashboard reads them:
// once, on a thread of their own, so that the first page does not wait for
// them; until they are read, pages name applications as they were stored.
// The entries are taken from the same directories as the tracker's, read for
// the dashboard's own locale; names in another language come from the
// entry's file the first time they are asked for (AppNames).
class InstalledApplications final {
public:
    InstalledApplications() = default;
    ~InstalledApplications();
    InstalledApplications(const InstalledApplications&) = delete;
    InstalledApplications& operator=(const InstalledApplications&) = delete;

    void readInBackground();
    // Waits for the reading started; for tests and measurements.
    void wait();

    const AppNames& names() const { return m_names; }

private:
    AppNames::Catalog catalog() const;

    std::thread m_reader;
    mutable std::mutex m_mutex;
    AppNames::Catalog m_catalog; // under m_mutex
    AppNames m_names{[this] { return catalog(); }};
};
