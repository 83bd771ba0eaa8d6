// Chronvel's window focus reporter for GNOME Shell 45 and later (module form).
// The legacy form beside this one must stay identical apart from the imports
// and the entry point; a test compares the two.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Shell from 'gi://Shell';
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

// Entry point: GNOME Shell 45 and later construct the default export and
// call enable() and disable() as the user switches the extension on and off.
export default class ChronvelFocusExtension extends Extension {
    enable() {
        this._reporter = new FocusReporter();
    }

    disable() {
        this._reporter.destroy();
        this._reporter = null;
    }
}
