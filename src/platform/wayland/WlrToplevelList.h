#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class WaylandConnection;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

// The compositor's toplevel windows as wlr-foreign-toplevel (version 3)
// describes them. Each window's details arrive in pieces and count only once
// its `done` came; a switch between two windows arrives as a deactivation and
// an activation, so the list reports a change only at the end of a batch of
// events, when both are in.
class WlrToplevelList final : public QObject {
    Q_OBJECT
public:
    struct Toplevel {
        QString appId;
        QString title;
        bool activated = false;
    };

    explicit WlrToplevelList(WaylandConnection& connection, QObject* parent = nullptr);
    ~WlrToplevelList() override;

    // The compositor offers the protocol and has not withdrawn it.
    bool isAvailable() const { return m_manager != nullptr; }
    // Every window that has been described whole, in the compositor's order.
    QList<Toplevel> toplevels() const;
    // The activated window, if one is.
    std::optional<Toplevel> active() const;

signals:
    // After a batch of events in which a window was described, changed or
    // closed, or the compositor withdrew the protocol.
    void changed();

private:
    struct Handle {
        WlrToplevelList* owner = nullptr;
        zwlr_foreign_toplevel_handle_v1* proxy = nullptr;
        Toplevel pending;
        Toplevel current;
        bool described = false; // a first done came
    };

    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                           zwlr_foreign_toplevel_handle_v1* proxy);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1* proxy);
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* proxy);
    void batchEnded();

    WaylandConnection& m_connection;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::vector<std::unique_ptr<Handle>> m_handles;
    bool m_changed = false;
};
