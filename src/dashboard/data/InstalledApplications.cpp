/*
 * Reads the desktop entries once on a background thread and hands out copies of the catalog under
 * a mutex. Readers get the default catalog until the complete one is moved in.
 */
#include "dashboard/data/InstalledApplications.h"

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopEntryIndex.h"

InstalledApplications::~InstalledApplications()
{
    wait();
}

void InstalledApplications::readInBackground()
{
    if (m_reader.joinable())
        return;
    // The environment is read here, before any request thread runs.
    m_reader = std::thread([this, dirs = DesktopEntryIndex::applicationDirs(),
                            locale = DesktopEntry::messagesLocale()] {
        // Read into a local first, so catalog() is not held up by the lock during the directory
        // reading.
        AppNames::Catalog read = DesktopEntryCatalog::read(dirs, locale, nullptr);
        const std::lock_guard lock(m_mutex);
        m_catalog = std::move(read);
    });
}

void InstalledApplications::wait()
{
    if (m_reader.joinable())
        m_reader.join();
}

AppNames::Catalog InstalledApplications::catalog() const
{
    const std::lock_guard lock(m_mutex);
    return m_catalog;
}
