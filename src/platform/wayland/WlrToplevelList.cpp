/*
 * Keeps a list of the compositor's windows up to date from its events. The manager announces a
 * window, a handle collects its details in a pending copy, and `done` makes that copy the current
 * one, which is all that readers get to see. Handlers only raise a shared flag; the end of the
 * batch turns it into a single changed signal.
 */
#include "platform/wayland/WlrToplevelList.h"

#include "platform/wayland/WaylandConnection.h"

#include <wayland/wlr-foreign-toplevel-management-unstable-v1-client.h>

namespace {

// Only the newest version tells children apart (parent); nothing later is
// known to us.
constexpr uint32_t protocolVersion = 3;

// Events of no use here still need a handler: libwayland aborts when an event meets a null
// listener slot.
void ignoreOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void ignoreParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// The array's size is in bytes, so 8 bytes hold two states. An empty array gives false, which is
// how a window without any state counts as not activated.
bool hasActivated(const wl_array& states)
{
    const auto* state = static_cast<const uint32_t*>(states.data);
    for (size_t i = 0; i < states.size / sizeof(uint32_t); ++i) {
        if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            return true;
    }
    return false;
}

} // namespace

WlrToplevelList::WlrToplevelList(WaylandConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        connection.bind(&zwlr_foreign_toplevel_manager_v1_interface, protocolVersion));
    if (!m_manager)
        return;
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {
        &WlrToplevelList::onToplevel, &WlrToplevelList::onFinished};
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &listener, this);
    connect(&connection, &WaylandConnection::eventsProcessed, this, &WlrToplevelList::batchEnded);
    // The windows that exist now are sent at once: have them before anyone asks.
    connection.roundtrip();
    // What the roundtrip brought in is the starting state, read through active() and toplevels(),
    // and not a change to report with the next batch.
    m_changed = false;
}

WlrToplevelList::~WlrToplevelList()
{
    for (const auto& handle : m_handles)
        zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
    if (m_manager)
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    m_connection.flush();
}

QList<WlrToplevelList::Toplevel> WlrToplevelList::toplevels() const
{
    QList<Toplevel> out;
    for (const auto& handle : m_handles) {
        if (handle->described)
            out << handle->current;
    }
    return out;
}

// A window whose first `done` is still to come is passed over, even if its pending state already
// says activated.
std::optional<WlrToplevelList::Toplevel> WlrToplevelList::active() const
{
    for (const auto& handle : m_handles) {
        if (handle->described && handle->current.activated)
            return handle->current;
    }
    return std::nullopt;
}

void WlrToplevelList::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                 zwlr_foreign_toplevel_handle_v1* proxy)
{
    auto* self = static_cast<WlrToplevelList*>(data);
    // On the heap, so that the address given to the listener stays valid when the vector grows and
    // moves its elements.
    auto handle = std::make_unique<Handle>();
    handle->owner = self;
    handle->proxy = proxy;
    // The pieces of a description go to `pending` and count at `done`.
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        [](void* h, zwlr_foreign_toplevel_handle_v1*, const char* title) {
            static_cast<Handle*>(h)->pending.title = QString::fromUtf8(title);
        },
        [](void* h, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
            static_cast<Handle*>(h)->pending.appId = QString::fromUtf8(appId);
        },
        &ignoreOutput,
        &ignoreOutput,
        [](void* h, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
            static_cast<Handle*>(h)->pending.activated = hasActivated(*states);
        },
        &WlrToplevelList::onDone,
        &WlrToplevelList::onClosed,
        &ignoreParent,
    };
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &listener, handle.get());
    self->m_handles.push_back(std::move(handle));
}

// Windows already listed stay, but isAvailable() turns false. The null pointer also keeps the
// destructor from destroying the manager twice, and the flag lets the owner hear of the
// withdrawal.
void WlrToplevelList::onFinished(void* data, zwlr_foreign_toplevel_manager_v1*)
{
    auto* self = static_cast<WlrToplevelList*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(self->m_manager);
    self->m_manager = nullptr;
    self->m_changed = true;
}

void WlrToplevelList::onDone(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    auto* handle = static_cast<Handle*>(data);
    // Copied, not moved: the compositor sends only what changed, so after a new title alone the
    // pending copy must still hold the app_id and the activation.
    handle->current = handle->pending;
    handle->described = true;
    handle->owner->m_changed = true;
}

void WlrToplevelList::onClosed(void* data, zwlr_foreign_toplevel_handle_v1* proxy)
{
    auto* handle = static_cast<Handle*>(data);
    // Taken first because erasing frees the handle, and the owner could not be read from it
    // afterwards.
    WlrToplevelList* self = handle->owner;
    zwlr_foreign_toplevel_handle_v1_destroy(proxy);
    std::erase_if(self->m_handles, [handle](const auto& h) { return h.get() == handle; });
    self->m_changed = true;
}

void WlrToplevelList::batchEnded()
{
    if (!m_changed)
        return;
    m_changed = false;
    emit changed();
}
