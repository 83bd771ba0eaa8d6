// The two forms of Chronvel's GNOME Shell extension: the module form cannot
// run on the GNOME we test under, so it must stay the tested legacy form in
// all but its imports, entry point and uuid, parse as an ES module, load
// through the Shell 45+ loader's steps, and claim only the Shell versions
// that load modules.
//   node extension-forms.mjs <data/gnome-shell> <legacy uuid> <module uuid>
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {register} from 'node:module';
import {pathToFileURL} from 'node:url';
import assert from 'node:assert/strict';

const [root, legacyUuid, moduleUuid] = process.argv.slice(2);
assert.ok(root && legacyUuid && moduleUuid,
          'usage: extension-forms.mjs <data/gnome-shell> <legacy uuid> <module uuid>');
const read = (form, file) => readFileSync(join(root, form, file), 'utf8');
const failures = [];
const check = (name, body) => {
    try {
        body();
        console.log(`PASS ${name}`);
    } catch (error) {
        failures.push(name);
        console.log(`FAIL ${name}\n${error.message}`);
    }
};

// A form split in three: its imports, the shared body, its entry point
// (from the "// Entry point" comment on). Comment lines are dropped from the
// imports and the entry point, which describe each form in their own words.
const importLine = {
    legacy: line => line === "'use strict';" || /^const \{[\w, ]+\} = imports\.gi;$/.test(line) ||
        /^const \w+ = imports\.ui\.\w+;$/.test(line),
    module: line => /^import ([\w{}, ]+|\* as \w+) from '[^']+';$/.test(line),
};
function split(form) {
    const lines = read(form, 'extension.js').split('\n');
    const entry = lines.findIndex(line => line.startsWith('// Entry point'));
    assert.ok(entry > 0, `${form}: no "// Entry point" comment`);
    let start = 0;
    while (start < entry && (lines[start].startsWith('//') || lines[start] === ''))
        start++;
    const imports = [];
    while (start < entry && (importLine[form](lines[start]) || lines[start] === '')) {
        if (lines[start] !== '')
            imports.push(lines[start]);
        start++;
    }
    const code = line => line.trim() !== '' && !line.trim().startsWith('//');
    return {
        imports,
        body: lines.slice(start, entry).join('\n'),
        entry: lines.slice(entry).filter(code),
    };
}

const legacy = split('legacy');
const module = split('module');

check('the forms share one body', () => {
    assert.ok(legacy.body.includes('class FocusReporter'), 'legacy: no FocusReporter');
    assert.equal(module.body, legacy.body);
});

check('the entry points differ only in how the Shell finds the extension', () => {
    // The class line and init() are the legacy form's own; the rest, the
    // enable() and disable() the Shell calls, must match.
    const normalise = lines =>
        lines.map(line => line.replace(/^(export default )?class (\w+)( extends Extension)? \{$/,
            'class $2 {'));
    const legacyEntry = normalise(legacy.entry);
    const init = legacyEntry.findIndex(line => line.startsWith('function init()'));
    assert.ok(init > 0, 'legacy: no init()');
    assert.deepEqual(legacyEntry.slice(init), [
        'function init() {', '    return new ChronvelFocusExtension();', '}']);
    assert.deepEqual(normalise(module.entry), legacyEntry.slice(0, init));
    assert.ok(module.entry[0].startsWith('export default class'), 'module: no default export');
});

check('both forms bind the same names (the module form also Extension)', () => {
    const names = lines => lines.flatMap(line => {
        const match = /^(?:const|import) (?:\{([\w, ]+)\}|\* as (\w+)|(\w+))/.exec(line);
        return match ? (match[1] ?? match[2] ?? match[3]).split(',').map(name => name.trim()) : [];
    }).sort();
    assert.deepEqual(names(module.imports).filter(name => name !== 'Extension'),
                     names(legacy.imports));
});

check('the module form parses as an ES module, the legacy form as a script', () => {
    const dir = mkdtempSync(join(tmpdir(), 'chronvel-extension-'));
    try {
        copyFileSync(join(root, 'module', 'extension.js'), join(dir, 'module.mjs'));
        copyFileSync(join(root, 'legacy', 'extension.js'), join(dir, 'legacy.cjs'));
        execFileSync(process.execPath, ['--check', join(dir, 'module.mjs')], {stdio: 'pipe'});
        execFileSync(process.execPath, ['--check', join(dir, 'legacy.cjs')], {stdio: 'pipe'});
    } finally {
        rmSync(dir, {recursive: true, force: true});
    }
    assert.equal(legacy.imports.some(line => line.startsWith('import ')), false);
});

check('the metadata claims disjoint Shell versions on each side of 45', () => {
    const legacyMeta = JSON.parse(read('legacy', 'metadata.json'));
    const moduleMeta = JSON.parse(read('module', 'metadata.json'));
    // Both are installed: each under a uuid of its own.
    assert.equal(legacyMeta.uuid, legacyUuid);
    assert.equal(moduleMeta.uuid, moduleUuid);
    for (const meta of [legacyMeta, moduleMeta]) {
        assert.ok(meta['shell-version'].length > 0);
        for (const version of meta['shell-version'])
            assert.match(version, /^\d+$/);
    }
    assert.ok(legacyMeta['shell-version'].every(v => Number(v) >= 43 && Number(v) < 45));
    assert.ok(moduleMeta['shell-version'].every(v => Number(v) >= 45));
    // Through the newest Shell released (50), or it is refused as out of date.
    assert.ok(moduleMeta['shell-version'].includes('50'));
    const {'shell-version': a, uuid: c, ...legacyRest} = legacyMeta;
    const {'shell-version': b, uuid: d, ...moduleRest} = moduleMeta;
    assert.deepEqual(moduleRest, legacyRest);
});

// The Shell 45+ loader, as far as it touches the extension: it imports the
// module file as it is, takes the default export, which must extend
// Extension, constructs it with the metadata, and calls enable() and
// disable(). Node's module hooks resolve its gi:// and
// resource:///org/gnome/shell/ imports to stand-ins (files written below,
// one per import, sharing the record of what is asked of them in state.js);
// an import without a stand-in fails the test as it would fail the Shell.
const hooks = `
import {existsSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {pathToFileURL} from 'node:url';
let standIns;
let extension;
export function initialize(data) { ({standIns, extension} = data); }
export async function resolve(specifier, context, next) {
    let file = null;
    if (specifier.startsWith('gi://'))
        file = join(standIns, 'gi', specifier.slice(5) + '.js');
    else if (specifier.startsWith('resource:///org/gnome/shell/'))
        file = join(standIns, 'resource', specifier.slice('resource:///org/gnome/shell/'.length));
    if (file === null)
        return next(specifier, context);
    if (!existsSync(file))
        throw new Error('an import the Shell has but the stand-ins lack: ' + specifier);
    return {url: pathToFileURL(file).href, shortCircuit: true};
}
export async function load(url, context, next) {
    // The Shell loads extension.js as a module whatever surrounds it.
    if (url === extension)
        return {...await next(url, {...context, format: 'module'}), format: 'module', shortCircuit: true};
    return next(url, context);
}
`;
const standInFiles = {
    'package.json': '{"type": "module"}',
    'state.js': `
export const calls = [];
export const record = (...call) => calls.push(call);
// Callbacks the stand-ins were handed: name watches, signal subscriptions,
// pending calls, by the order they came.
export const watches = new Map();
export const subscriptions = new Map();
export const pending = [];
export const display = {
    focus_window: null,
    handlers: new Map(),
    connect(signal, handler) { this.handlers.set(7, handler); record('connect', signal); return 7; },
    disconnect(id) { this.handlers.delete(id); record('disconnect', id); },
};
globalThis.global = {display};
let nextId = 20;
export const Gio = {
    DBus: {session: {
        signal_subscribe(sender, iface, member, path, arg0, flags, callback) {
            const id = nextId++;
            subscriptions.set(id, {sender, path, callback});
            return id;
        },
        signal_unsubscribe(id) { subscriptions.delete(id); record('signal_unsubscribe', id); },
        call(name, path, iface, method, parameters, replyType, flags, timeout, cancellable, callback) {
            record('call', name, method, parameters?.value ?? null);
            if (callback)
                pending.push({name, method, callback});
        },
    }},
    BusNameOwnerFlags: {NONE: 0},
    BusNameWatcherFlags: {NONE: 0},
    DBusSignalFlags: {NONE: 0},
    DBusCallFlags: {NONE: 0},
    DBusExportedObject: {
        wrapJSObject(xml, object) {
            record('wrap', /interface name="([^"]+)"/.exec(xml)[1]);
            return {
                export(bus, path) { record('export', path); },
                unexport() { record('unexport'); },
                emit_signal(name, variant) { record('signal', name, variant.signature, variant.value); },
            };
        },
    },
    bus_own_name_on_connection(bus, name) { record('own', name); return 3; },
    bus_unown_name(id) { record('unown', id); },
    bus_watch_name_on_connection(bus, name, flags, appeared, vanished) {
        const id = nextId++;
        watches.set(id, {name, appeared, vanished});
        return id;
    },
    bus_unwatch_name(id) { watches.delete(id); record('unwatch', id); },
};
export const GLib = {
    Variant: class { constructor(signature, value) { this.signature = signature; this.value = value; } },
    VariantType: class { constructor(signature) { this.signature = signature; } },
};
export const Shell = {
    WindowTracker: {get_default: () => ({
        get_window_app: window => window.app ? {get_id: () => window.app} : null,
    })},
    AppSystem: {get_default: () => ({
        lookup_app: id => id === 'foot.desktop' ? {get_icon: () => 'icon of foot'} : null,
    })},
};
export const St = {Icon: class { constructor(params) { this.params = params; } }};
export const panel = {
    statusArea: {},
    addToStatusArea(role, button) { this.statusArea[role] = button; return button; },
};
`,
    'gi/Gio.js': "export {Gio as default} from '../state.js';",
    'gi/GLib.js': "export {GLib as default} from '../state.js';",
    'gi/Shell.js': "export {Shell as default} from '../state.js';",
    'gi/St.js': "export {St as default} from '../state.js';",
    'resource/extensions/extension.js':
        'export class Extension { constructor(metadata) { this.metadata = metadata; } }',
    'resource/ui/main.js': "export {panel} from '../../state.js';",
    'resource/ui/panelMenu.js': `
import {panel} from '../../state.js';
import {PopupMenu} from './popupMenu.js';
export class Button {
    constructor(alignment, name, dontCreateMenu) {
        this.name = name;
        this.children = [];
        this.container = {visible: true};
        this.menu = new PopupMenu();
        this.destroyed = false;
    }
    add_child(child) { this.children.push(child); }
    destroy() {
        this.destroyed = true;
        for (const [role, button] of Object.entries(panel.statusArea))
            if (button === this)
                delete panel.statusArea[role];
    }
}
`,
    'resource/ui/popupMenu.js': `
export class PopupMenu {
    constructor() { this.items = []; this.handlers = []; this.isOpen = false; }
    connect(signal, handler) { this.handlers.push([signal, handler]); }
    // As the Shell's: an empty menu does not open.
    open() {
        if (this.items.length === 0)
            return;
        this.isOpen = true;
        for (const [s, h] of this.handlers) if (s === 'open-state-changed') h(this, true);
    }
    close() { this.isOpen = false; }
    removeAll() { this.items = []; }
    addMenuItem(item) { this.items.push(item); }
}
class Item {
    constructor(text, params = {}) {
        this.text = text;
        this.reactive = params.reactive ?? true;
        this.label = {style: null};
        this.handlers = [];
    }
    connect(signal, handler) { this.handlers.push([signal, handler]); }
    activate() { for (const [s, h] of this.handlers) if (s === 'activate') h(this); }
}
export class PopupMenuItem extends Item {}
export class PopupImageMenuItem extends Item {
    constructor(text, icon, params) { super(text, params); this.icon = icon; }
}
export class PopupSeparatorMenuItem extends Item { constructor() { super('---'); } }
`,
};
const stubWindow = (app, wmClass, pid, title) => ({
    app, get_wm_class: () => wmClass, get_pid: () => pid, get_title: () => title,
});
// Answers the oldest call of that method still waiting, with that reply
// (or an error when reply is an Error).
function answer(stand, method, reply) {
    const index = stand.pending.findIndex(call => call.method === method);
    assert.ok(index >= 0, `nothing asked ${method}`);
    const [call] = stand.pending.splice(index, 1);
    call.callback({call_finish: () => {
        if (reply instanceof Error)
            throw reply;
        return {recursiveUnpack: () => reply};
    }}, null);
}
const watch = (stand, name) => [...stand.watches.values()].find(w => w.name === name);

async function loadsInTheModuleLoader() {
    const dir = mkdtempSync(join(tmpdir(), 'chronvel-loader-'));
    try {
        for (const [file, text] of Object.entries(standInFiles)) {
            mkdirSync(dirname(join(dir, file)), {recursive: true});
            writeFileSync(join(dir, file), text);
        }
        const extensionUrl = pathToFileURL(join(root, 'module', 'extension.js')).href;
        register('data:text/javascript,' + encodeURIComponent(hooks),
                 {data: {standIns: dir, extension: extensionUrl}});
        const stand = await import(pathToFileURL(join(dir, 'state.js')).href);
        const {Extension} = await import('resource:///org/gnome/shell/extensions/extension.js');
        const {default: Loaded} = await import(extensionUrl);
        assert.ok(Loaded.prototype instanceof Extension, 'the default export extends Extension');
        const metadata = JSON.parse(read('module', 'metadata.json'));
        const extension = new Loaded(metadata);
        assert.equal(extension.metadata.uuid, moduleUuid);

        stand.display.focus_window = stubWindow('foot.desktop', 'foot', 42, 'one');
        extension.enable();
        assert.deepEqual(extension._reporter.GetFocus(), ['foot.desktop', 'foot', 42, 'one']);
        const owned = stand.calls.findIndex(call => call[0] === 'own');
        assert.deepEqual(stand.calls[owned], ['own', 'com.chronvel.ShellFocus']);
        // The object is exported before its name is owned.
        assert.ok(stand.calls.findIndex(call => call[0] === 'export') < owned);

        stand.display.focus_window = null;
        [...stand.display.handlers.values()][0]();
        assert.deepEqual(stand.calls.at(-1), ['signal', 'FocusChanged', '(ssus)', ['', '', 0, '']]);

        // The top bar's button: shown only while Chronvel is on the bus and
        // no tray host is registered.
        const button = stand.panel.statusArea['chronvel-menu'];
        assert.ok(button, 'no button in the top bar');
        const chronvel = watch(stand, 'com.chronvel.Chronvel');
        const watcher = watch(stand, 'org.kde.StatusNotifierWatcher');
        assert.ok(chronvel && watcher, 'the names are not watched');
        const shown = [];
        const step = (what, act) => { act(); shown.push([what, button.container.visible]); };
        step('at start', () => {});
        step('Chronvel appears', () => chronvel.appeared());
        // The items come before the menu is first opened.
        const first = [['title', '', 'Today  0s', ''], ['action', 'quit', 'Quit Chronvel', '']];
        answer(stand, 'GetItems', [first]);
        assert.equal(button.menu.items.length, 2);
        step('a watcher appears', () => watcher.appeared());
        step('it has a host', () => answer(stand, 'Get', [true]));
        step('the host leaves', () => {
            const signal = [...stand.subscriptions.values()][0];
            assert.equal(signal.sender, 'org.kde.StatusNotifierWatcher');
            signal.callback();
            answer(stand, 'Get', [false]);
        });
        step('a host again', () => { watcher.appeared(); answer(stand, 'Get', [true]); });
        step('the watcher goes', () => watcher.vanished());
        step('a watcher that fails to answer', () => {
            watcher.appeared();
            answer(stand, 'Get', new Error('no such property'));
        });
        step('Chronvel goes', () => chronvel.vanished());
        assert.deepEqual(shown, [
            ['at start', false], ['Chronvel appears', true], ['a watcher appears', true],
            ['it has a host', false], ['the host leaves', true], ['a host again', false],
            ['the watcher goes', true], ['a watcher that fails to answer', true],
            ['Chronvel goes', false],
        ]);

        // Opening the menu asks Chronvel for its items and shows them.
        chronvel.appeared();
        answer(stand, 'GetItems', [first]);
        button.menu.open();
        answer(stand, 'GetItems', [[
            ['title', '', 'Today  1m', ''], ['separator', '', '', ''],
            ['row', '', '  foot   1m', 'foot'], ['row', '', '  gone   2s', 'gone'],
            ['separator', '', '', ''], ['action', 'toggle', '⏸  Pause', ''],
            ['action', 'quit', 'Quit Chronvel', ''],
        ]]);
        const items = button.menu.items.map(item =>
            [item.constructor.name, item.text, item.reactive, item.icon ?? null]);
        assert.deepEqual(items, [
            ['PopupMenuItem', 'Today  1m', false, null],
            ['PopupSeparatorMenuItem', '---', true, null],
            ['PopupImageMenuItem', '  foot   1m', false, 'icon of foot'],
            ['PopupMenuItem', '  gone   2s', false, null],
            ['PopupSeparatorMenuItem', '---', true, null],
            ['PopupMenuItem', '⏸  Pause', true, null],
            ['PopupMenuItem', 'Quit Chronvel', true, null],
        ]);
        assert.match(button.menu.items[0].label.style, /bold/);
        button.menu.items[5].activate();
        assert.deepEqual(stand.calls.at(-1), ['call', 'com.chronvel.Chronvel', 'Activate', ['toggle']]);

        extension.disable();
        for (const call of ['unown', 'disconnect', 'unexport', 'unwatch', 'signal_unsubscribe'])
            assert.ok(stand.calls.some(made => made[0] === call), `disable() leaves out ${call}`);
        assert.equal(stand.display.handlers.size, 0);
        assert.equal(stand.watches.size, 0);
        assert.equal(stand.subscriptions.size, 0);
        assert.ok(button.destroyed);
        assert.deepEqual(stand.panel.statusArea, {});
        // A reply that comes after disable() touches nothing.
        button.menu.open();
        answer(stand, 'GetItems', [[['action', 'quit', 'Quit Chronvel', '']]]);
        assert.equal(button.menu.items.length, 7);
    } finally {
        rmSync(dir, {recursive: true, force: true});
    }
}
try {
    await loadsInTheModuleLoader();
    console.log('PASS the module form loads, shows its top bar menu, enables and disables as the Shell 45+ loader does it');
} catch (error) {
    failures.push('module loader');
    console.log(`FAIL the module form in the Shell 45+ loader\n${error.stack}`);
}

process.exit(failures.length ? 1 : 0);
