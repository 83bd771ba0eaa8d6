// The two forms of Chronvel's GNOME Shell extension: the module form cannot
// run on the GNOME we test under, so it must stay the tested legacy form in
// all but its imports, entry point and uuid, parse as an ES module, load
// through the Shell 45+ loader's steps, and claim only the Shell versions
// that load modules.
//   node extension-forms.mjs <data/gnome-shell> <legacy uuid> <module uuid>
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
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
    legacy: line => line === "'use strict';" || /^const \{[\w, ]+\} = imports\.gi;$/.test(line),
    module: line => /^import [\w{}, ]+ from '[^']+';$/.test(line),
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
// module (its gi:// and resource:/// imports resolved here to stand-ins that
// record what is asked of them), takes the default export, which must extend
// Extension, constructs it with the metadata, and calls enable() and
// disable().
const standIns = `
export const calls = [];
export const display = {
    focus_window: null,
    handlers: new Map(),
    connect(signal, handler) { this.handlers.set(7, handler); calls.push(['connect', signal]); return 7; },
    disconnect(id) { this.handlers.delete(id); calls.push(['disconnect', id]); },
};
globalThis.global = {display};
export class Extension { constructor(metadata) { this.metadata = metadata; } }
export const Gio = {
    DBus: {session: {}},
    BusNameOwnerFlags: {NONE: 0},
    DBusExportedObject: {
        wrapJSObject(xml, object) {
            calls.push(['wrap', /interface name="([^"]+)"/.exec(xml)[1]]);
            return {
                export(bus, path) { calls.push(['export', path]); },
                unexport() { calls.push(['unexport']); },
                emit_signal(name, variant) { calls.push(['signal', name, variant.signature, variant.value]); },
            };
        },
    },
    bus_own_name_on_connection(bus, name) { calls.push(['own', name]); return 3; },
    bus_unown_name(id) { calls.push(['unown', id]); },
};
export const GLib = {Variant: class { constructor(signature, value) { this.signature = signature; this.value = value; } }};
export const Shell = {WindowTracker: {get_default: () => ({
    get_window_app: window => window.app ? {get_id: () => window.app} : null,
})}};
`;
const stubWindow = (app, wmClass, pid, title) => ({
    app, get_wm_class: () => wmClass, get_pid: () => pid, get_title: () => title,
});
async function loadsInTheModuleLoader() {
    const dir = mkdtempSync(join(tmpdir(), 'chronvel-loader-'));
    try {
        writeFileSync(join(dir, 'stand-ins.mjs'), standIns);
        const standIn = pathToFileURL(join(dir, 'stand-ins.mjs')).href;
        const names = {'gi://Gio': 'Gio', 'gi://GLib': 'GLib', 'gi://Shell': 'Shell'};
        let source = read('module', 'extension.js');
        source = source.replace(/^import (\w+) from '(gi:\/\/\w+)';$/gm, (line, local, specifier) => {
            assert.ok(names[specifier], `an import the stand-ins lack: ${specifier}`);
            return `import {${names[specifier]} as ${local}} from '${standIn}';`;
        });
        source = source.replace(
            /^import \{Extension\} from 'resource:\/\/\/org\/gnome\/shell\/extensions\/extension\.js';$/m,
            `import {Extension} from '${standIn}';`);
        assert.doesNotMatch(source, /from '(gi|resource):/, 'imports the stand-ins lack');
        writeFileSync(join(dir, 'extension.mjs'), source);
        const stand = await import(standIn);
        const {default: Loaded} = await import(pathToFileURL(join(dir, 'extension.mjs')).href);
        assert.ok(Loaded.prototype instanceof stand.Extension, 'the default export extends Extension');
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

        extension.disable();
        for (const call of ['unown', 'disconnect', 'unexport'])
            assert.ok(stand.calls.some(made => made[0] === call), `disable() leaves out ${call}`);
        assert.equal(stand.display.handlers.size, 0);
    } finally {
        rmSync(dir, {recursive: true, force: true});
    }
}
try {
    await loadsInTheModuleLoader();
    console.log('PASS the module form loads, enables and disables as the Shell 45+ loader does it');
} catch (error) {
    failures.push('module loader');
    console.log(`FAIL the module form in the Shell 45+ loader\n${error.stack}`);
}

process.exit(failures.length ? 1 : 0);
