#pragma once

#include <QString>

// Where this computer's copies go and how it is named, from Chronvel.conf:
//   [devices]
//   folder=/home/me/Sync/Chronvel   ; kept the same on every computer by a sync tool
//   name=Laptop                     ; default: the host name
// No folder: no copies are written.
class DeviceSettings final {
public:
    explicit DeviceSettings(const QString& configPath);
    DeviceSettings(QString folder, QString name);

    bool isEnabled() const { return !m_folder.isEmpty(); }
    const QString& folder() const { return m_folder; }
    const QString& name() const { return m_name; }

private:
    QString m_folder;
    QString m_name;
};
