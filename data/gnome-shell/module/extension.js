// Chronvel's GNOME Shell extension for GNOME Shell 45 and later (module form):
// it tells Chronvel which window has the focus and, where the Shell has no
// tray, shows Chronvel's menu in the top bar.
// The legacy form beside this one must stay identical apart from the imports
// and the entry point; a test compares the two.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
import * as PopupMenu from 'resource:///org/gnome/shell/ui/popupMenu.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const BUS_NAME = 'com.chronvel.ShellFocus';
const OBJECT_PATH = '/com/chronvel/ShellFocus';
const INTERFACE_XML = `<node>
  <interface name="com.chronvel.ShellFocus">
    <method name="GetFocus">
      <arg type="s" direction="out" name="appId"/>
      <arg type="s" direction="out" name="wmClass"/>
      <arg type="u" direction="out" name="pid"/>
      <arg type="s" direction="out" name="title"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="appId"/>
      <arg type="s" name="wmClass"/>
      <arg type="u" name="pid"/>
      <arg type="s" name="title"/>
    </signal>
  </interface>
</node>`;

// What a focus report says when no window has the focus.
const NO_FOCUS = ['', '', 0, ''];

// Tells the session bus which window has the keyboard focus: a signal on
// every change, and a method for whoever starts listening later. It keeps the
// current window's description and nothing else.
class FocusReporter {
    constructor() {
        this._focus = NO_FOCUS;
        this._tracker = Shell.WindowTracker.get_default();
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._focusHandler = global.display.connect('notify::focus-window',
            () => this._focusChanged());
        this._focus = this._describe(global.display.focus_window);
        // The name comes last: once listeners see it, the object answers.
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    destroy() {
        Gio.bus_unown_name(this._nameId);
        global.display.disconnect(this._focusHandler);
        this._exported.unexport();
        this._tracker = null;
        this._focus = NO_FOCUS;
    }

    GetFocus() {
        return this._focus;
    }

    _describe(window) {
        if (!window)
            return NO_FOCUS;
        // The tracker knows the application even when the window's class
        // differs from its desktop entry's name.
        const app = this._tracker.get_window_app(window);
        return [
            app ? app.get_id() ?? '' : '',
            window.get_wm_class() ?? '',
            Math.max(window.get_pid(), 0),
            window.get_title() ?? '',
        ];
    }

    _focusChanged() {
        this._focus = this._describe(global.display.focus_window);
        this._exported.emit_signal('FocusChanged', new GLib.Variant('(ssus)', this._focus));
    }
}

// Chronvel's menu, as Chronvel exports it on the session bus for a Shell
// without a tray (the same items as its tray menu, in its language):
//   com.chronvel.Chronvel /com/chronvel/Menu com.chronvel.Menu
//   GetItems() -> a(ssss): kind, id, text, icon of each item, top to bottom;
//     kind is "title" (bold), "line", "row" (an application's time; icon is
//     its desktop entry id), "separator" or "action" (id is what Activate takes)
//   Activate(s id): chooses an action, as a click on it in the tray would.
// GetItems() builds the menu afresh, so it is asked when Chronvel appears and
// each time the menu opens.
const CHRONVEL_NAME = 'com.chronvel.Chronvel';
const MENU_PATH = '/com/chronvel/Menu';
const MENU_INTERFACE = 'com.chronvel.Menu';
// A tray: the StatusNotifier watcher, once a host has registered with it.
const WATCHER_NAME = 'org.kde.StatusNotifierWatcher';
const WATCHER_PATH = '/StatusNotifierWatcher';

// A button in the top bar with Chronvel's menu, shown while Chronvel runs and
// the session has no tray to show its own icon in. A tray host appearing
// later (an extension that adds one) hides it again.
class TopBarMenu {
    constructor() {
        this._chronvel = false;
        this._watcher = false;
        this._trayHost = false;
        this._button = new PanelMenu.Button(0.0, 'Chronvel', false);
        this._button.add_child(new St.Icon({
            icon_name: 'preferences-system-time-symbolic',
            fallback_icon_name: 'alarm-symbolic',
            style_class: 'system-status-icon',
        }));
        this._button.menu.connect('open-state-changed', (menu, open) => {
            if (open)
                this._askItems();
        });
        Main.panel.addToStatusArea('chronvel-menu', this._button);
        this._update();
        const session = Gio.DBus.session;
        this._chronvelId = Gio.bus_watch_name_on_connection(session, CHRONVEL_NAME,
            Gio.BusNameWatcherFlags.NONE, () => this._setChronvel(true),
            () => this._setChronvel(false));
        this._watcherId = Gio.bus_watch_name_on_connection(session, WATCHER_NAME,
            Gio.BusNameWatcherFlags.NONE, () => this._setWatcher(true),
            () => this._setWatcher(false));
        // Hosts registering and leaving, and the property changing: any
        // signal of the watcher's is a reason to ask again.
        this._watcherSignals = session.signal_subscribe(WATCHER_NAME, null, null,
            WATCHER_PATH, null, Gio.DBusSignalFlags.NONE, () => this._askTrayHost());
    }

    destroy() {
        Gio.DBus.session.signal_unsubscribe(this._watcherSignals);
        Gio.bus_unwatch_name(this._watcherId);
        Gio.bus_unwatch_name(this._chronvelId);
        this._button.destroy();
        this._button = null;
    }

    _update() {
        const shown = this._chronvel && !this._trayHost;
        if (!shown)
            this._button.menu.close();
        this._button.container.visible = shown;
    }

    _setChronvel(present) {
        this._chronvel = present;
        // The Shell opens no empty menu: the items are there before the
        // first opening, and asked again at each one.
        if (present)
            this._askItems();
        this._update();
    }

    _setWatcher(present) {
        this._watcher = present;
        this._trayHost = false;
        if (present)
            this._askTrayHost();
        this._update();
    }

    _askTrayHost() {
        Gio.DBus.session.call(WATCHER_NAME, WATCHER_PATH, 'org.freedesktop.DBus.Properties',
            'Get', new GLib.Variant('(ss)', [WATCHER_NAME, 'IsStatusNotifierHostRegistered']),
            new GLib.VariantType('(v)'), Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                let registered = false;
                try {
                    registered = bus.call_finish(result).recursiveUnpack()[0] === true;
                } catch (e) {
                    // A watcher that cannot say has no host we could use.
                }
                // The answer of a watcher that has gone since counts for nothing.
                if (!this._button || !this._watcher)
                    return;
                this._trayHost = registered;
                this._update();
            });
    }

    _askItems() {
        Gio.DBus.session.call(CHRONVEL_NAME, MENU_PATH, MENU_INTERFACE, 'GetItems', null,
            new GLib.VariantType('(a(ssss))'), Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                let items;
                try {
                    items = bus.call_finish(result).recursiveUnpack()[0];
                } catch (e) {
                    return;
                }
                if (this._button)
                    this._fill(items);
            });
    }

    _fill(items) {
        const menu = this._button.menu;
        menu.removeAll();
        for (const [kind, id, text, icon] of items) {
            if (kind === 'separator') {
                menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
            } else if (kind === 'action') {
                const item = new PopupMenu.PopupMenuItem(text);
                item.connect('activate', () => this._activate(id));
                menu.addMenuItem(item);
            } else {
                const app = kind === 'row' ? this._application(icon) : null;
                const params = {reactive: false, can_focus: false};
                const item = app
                    ? new PopupMenu.PopupImageMenuItem(text, app.get_icon(), params)
                    : new PopupMenu.PopupMenuItem(text, params);
                if (kind === 'title')
                    item.label.style = 'font-weight: bold;';
                menu.addMenuItem(item);
            }
        }
    }

    _application(id) {
        if (!id)
            return null;
        const apps = Shell.AppSystem.get_default();
        return apps.lookup_app(`${id}.desktop`) ?? apps.lookup_app(id);
    }

    _activate(id) {
        Gio.DBus.session.call(CHRONVEL_NAME, MENU_PATH, MENU_INTERFACE, 'Activate',
            new GLib.Variant('(s)', [id]), null, Gio.DBusCallFlags.NONE, -1, null, null);
    }
}

// Entry point: GNOME Shell 45 and later construct the default export and
// call enable() and disable() as the user switches the extension on and off.
export default class ChronvelFocusExtension extends Extension {
    enable() {
        this._reporter = new FocusReporter();
        this._topBarMenu = new TopBarMenu();
    }

    disable() {
        this._topBarMenu.destroy();
        this._topBarMenu = null;
        this._reporter.destroy();
        this._reporter = null;
    }
}
