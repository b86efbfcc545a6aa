// SPDX-License-Identifier: MIT
// For the tests only, in a private session: the shell's unsafe mode, which
// lets a test script evaluate code in the shell (org.gnome.Shell.Eval) and
// take screenshots (org.gnome.Shell.Screenshot), and global.korvessaProbe:
//
//   windows()     one line per managed window, as the shell sees it:
//                 TITLE, APP (the desktop entry the shell ties it to),
//                 CLIENT (wayland or x11), TYPE (normal, dialog,
//                 modal-dialog...), PARENT (its transient parent's title),
//                 MINIMIZE and MAXIMIZE (whether the shell allows them),
//                 FRAME (the shell's or the client's), FOCUSED, the frame's
//                 X Y W H and the client area's W H, tab-separated
//   appName(id)   the name the shell shows for a desktop entry
//   keys(k...)    presses and releases each X keysym on a virtual keyboard
//   chord(m, k)   presses the keysym k with the modifier m held
//   click(x, y)   clicks the left button there on a virtual pointer
//   forgetWindows(), windowsMade(pid)
//                 how many windows the process had the shell manage since
//                 forgetWindows(), the most of those open at once, and how
//                 many are open now, tab-separated
//   ibus()        ready once the shell has found the ibus daemon it started
//                 and its engines, absent without one
//   inputSource() the input source the shell has turned to (us, libpinyin),
//                 the ibus engine ibus last said it runs, and whether the
//                 source's engine has shown the shell its menu (properties),
//                 which it first does as it takes the focused window
//   candidates()  the input method's candidate popup, which the shell
//                 draws: shown or hidden, its X Y W H, then the text cursor
//                 X Y W H where the program told the input method it is
/* exported init enable disable */
const { Clutter, GLib, Meta, Shell } = imports.gi;

const BTN_LEFT = 0x110;
let keyboard = null;
let pointer = null;
let windowCreated = 0;
let tallied = [];  // the windows made since forgetWindows()

function typeName(type) {
    const names = Object.keys(Meta.WindowType).filter(name => Meta.WindowType[name] === type);
    return names.length > 0 ? names[0].toLowerCase().replace(/_/g, '-') : String(type);
}

function windows() {
    const tracker = Shell.WindowTracker.get_default();
    return global.get_window_actors()
        .map(actor => actor.meta_window)
        .filter(window => !window.is_override_redirect())
        .map(window => {
            const frame = window.get_frame_rect();
            const client = window.frame_rect_to_client_rect(frame);
            const app = tracker.get_window_app(window);
            const parent = window.get_transient_for();
            return [
                window.get_title() ?? '',
                app?.get_id() ?? '',
                window.get_client_type() === Meta.WindowClientType.WAYLAND ? 'wayland' : 'x11',
                typeName(window.get_window_type()),
                parent?.get_title() ?? '',
                window.can_minimize() ? 'minimize' : 'no-minimize',
                window.can_maximize() ? 'maximize' : 'no-maximize',
                window.is_client_decorated() ? 'client-frame' : 'shell-frame',
                window.has_focus() ? 'focused' : 'unfocused',
                frame.x, frame.y, frame.width, frame.height, client.width, client.height,
            ].join('\t');
        })
        .join('\n');
}

function appName(id) {
    return Shell.AppSystem.get_default().lookup_app(id)?.get_name() ?? '';
}

function keys(...keysyms) {
    for (const keysym of keysyms) {
        keyboard.notify_keyval(GLib.get_monotonic_time(), keysym, Clutter.KeyState.PRESSED);
        keyboard.notify_keyval(GLib.get_monotonic_time(), keysym, Clutter.KeyState.RELEASED);
    }
    return '';
}

function chord(modifier, keysym) {
    keyboard.notify_keyval(GLib.get_monotonic_time(), modifier, Clutter.KeyState.PRESSED);
    keys(keysym);
    keyboard.notify_keyval(GLib.get_monotonic_time(), modifier, Clutter.KeyState.RELEASED);
    return '';
}

function click(x, y) {
    pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
    pointer.notify_button(GLib.get_monotonic_time(), BTN_LEFT, Clutter.ButtonState.PRESSED);
    pointer.notify_button(GLib.get_monotonic_time(), BTN_LEFT, Clutter.ButtonState.RELEASED);
    return '';
}

// Every window the shell manages, however briefly it lives: a box that a
// key closes again is counted even where no poll of windows() saw it.
function onWindowCreated(display, window) {
    if (window.is_override_redirect())
        return;
    const entry = { pid: window.get_pid(), open: true, most: 0 };
    window.connect('unmanaged', () => {
        entry.open = false;
    });
    tallied.push(entry);
    const ofProcess = tallied.filter(other => other.pid === entry.pid);
    const open = ofProcess.filter(other => other.open).length;
    ofProcess.forEach(other => {
        other.most = Math.max(other.most, open);
    });
}

function forgetWindows() {
    tallied = [];
    return '';
}

function windowsMade(pid) {
    const made = tallied.filter(entry => entry.pid === pid);
    return [made.length, Math.max(0, ...made.map(entry => entry.most)), made.filter(entry => entry.open).length]
        .join('\t');
}

function ibus() {
    return imports.misc.ibusManager.getIBusManager()._ready ? 'ready' : 'absent';
}

function inputSource() {
    const source = imports.ui.status.keyboard.getInputSourceManager().currentSource;
    const engine = imports.misc.ibusManager.getIBusManager()._currentEngineName ?? '';
    return [source?.id ?? '', engine, source?.properties ? 'properties' : 'no-properties'].join('\t');
}

function candidates() {
    const popup = imports.misc.ibusManager.getIBusManager()._candidatePopup;
    const [x, y] = popup.get_transformed_position();
    const [width, height] = popup.get_transformed_size();
    const cursor = popup._dummyCursor;
    return [popup.visible ? 'shown' : 'hidden',
        ...[x, y, width, height, cursor.x, cursor.y, cursor.width, cursor.height].map(Math.round)].join('\t');
}

function init() {
}

function enable() {
    global.context.unsafe_mode = true;
    const seat = Clutter.get_default_backend().get_default_seat();
    keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    windowCreated = global.display.connect('window-created', onWindowCreated);
    global.korvessaProbe = {
        windows, appName, keys, chord, click, forgetWindows, windowsMade, ibus, inputSource, candidates,
    };
}

function disable() {
    delete global.korvessaProbe;
    global.display.disconnect(windowCreated);
    tallied = [];
    keyboard = null;
    pointer = null;
}
