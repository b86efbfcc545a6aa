// SPDX-License-Identifier: MIT
/* A weston module for tests: a keyboard that a script types on, and a list
 * of the desktop's windows as the compositor sees them.
 *
 * weston's headless backend has no input devices, and weston implements no
 * protocol through which a client may type into another client. This module
 * adds a seat with a keyboard and reads commands, one a line, from the FIFO
 * named by WESTON_KEYS_FIFO:
 *
 *   key CODE...     presses and releases each evdev key code in turn
 *   hold CODE       presses a key and keeps it down (a modifier)
 *   free CODE       releases it
 *   close           asks the focused window to close, as a close button
 *                   drawn by the compositor would (xdg_toplevel.close)
 *   windows PATH    writes one line per mapped window to PATH:
 *                   TITLE <tab> WIDTH <tab> HEIGHT <tab> X <tab> Y <tab> FOCUSED
 *                   <tab> APP_ID
 *                   where the size is the window's geometry (what the client
 *                   declared as its window, decorations included), X and Y
 *                   where the compositor placed it, FOCUSED 1 or 0, APP_ID
 *                   the desktop entry the client names (xdg_toplevel.set_app_id).
 *
 * Keys take the path of a real keyboard (notify_key), so the client gets
 * them through its wl_keyboard like any other. Load it with
 * weston --modules=/path/to/weston_keys.so. */

#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <libweston/libweston.h>
#include <libweston-desktop/libweston-desktop.h>
#include <weston.h>

/* Exported by libweston, declared only in its private headers. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void weston_seat_release(struct weston_seat *seat);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
		enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct keys {
	struct weston_compositor *compositor;
	struct weston_seat seat;
	struct wl_event_source *source;
	struct wl_listener destroy_listener;
	int fifo;
	int keep_open; /* a writer of our own, so the FIFO never reads as closed */
	char line[4096];
	size_t used;
};

static void send_key(struct keys *keys, uint32_t code, enum wl_keyboard_key_state state)
{
	struct timespec now;
	weston_compositor_get_time(&now);
	notify_key(&keys->seat, &now, code, state, STATE_UPDATE_AUTOMATIC);
}

static struct weston_desktop_surface *focused_window(struct keys *keys)
{
	struct weston_keyboard *keyboard = weston_seat_get_keyboard(&keys->seat);
	if (keyboard == NULL || keyboard->focus == NULL)
		return NULL;
	return weston_surface_get_desktop_surface(keyboard->focus);
}

static void write_windows(struct keys *keys, const char *path)
{
	struct weston_desktop_surface *focused = focused_window(keys);
	char partial[4200];
	struct weston_view *view;
	FILE *out;

	/* Written aside and renamed, so a reader never sees half a list. */
	snprintf(partial, sizeof partial, "%s.partial", path);
	out = fopen(partial, "w");
	if (out == NULL) {
		weston_log("weston_keys: cannot write %s: %s\n", partial, strerror(errno));
		return;
	}
	wl_list_for_each(view, &keys->compositor->view_list, link) {
		struct weston_desktop_surface *window = weston_surface_get_desktop_surface(view->surface);
		struct weston_geometry geometry;
		const char *title;
		const char *app_id;

		if (window == NULL || !weston_view_is_mapped(view))
			continue;
		geometry = weston_desktop_surface_get_geometry(window);
		title = weston_desktop_surface_get_title(window);
		app_id = weston_desktop_surface_get_app_id(window);
		fprintf(out, "%s\t%d\t%d\t%d\t%d\t%d\t%s\n", title != NULL ? title : "", geometry.width, geometry.height,
			(int)view->geometry.x + geometry.x, (int)view->geometry.y + geometry.y, window == focused,
			app_id != NULL ? app_id : "");
	}
	fclose(out);
	rename(partial, path);
}

static void run_command(struct keys *keys, char *command)
{
	char *rest = NULL;
	char *word = strtok_r(command, " \t", &rest);

	if (word == NULL)
		return;
	if (strcmp(word, "key") == 0 || strcmp(word, "hold") == 0 || strcmp(word, "free") == 0) {
		const char *code;
		while ((code = strtok_r(NULL, " \t", &rest)) != NULL) {
			const uint32_t key = (uint32_t)strtoul(code, NULL, 10);
			if (word[0] != 'f')
				send_key(keys, key, WL_KEYBOARD_KEY_STATE_PRESSED);
			if (word[0] != 'h')
				send_key(keys, key, WL_KEYBOARD_KEY_STATE_RELEASED);
		}
	} else if (strcmp(word, "close") == 0) {
		struct weston_desktop_surface *window = focused_window(keys);
		if (window != NULL)
			weston_desktop_surface_close(window);
		else
			weston_log("weston_keys: close, but no window has the focus\n");
	} else if (strcmp(word, "windows") == 0) {
		const char *path = strtok_r(NULL, "\t", &rest);
		if (path != NULL)
			write_windows(keys, path);
	} else {
		weston_log("weston_keys: unknown command '%s'\n", word);
	}
}

static int read_fifo(int fd, uint32_t mask, void *data)
{
	struct keys *keys = data;
	char *end;
	ssize_t got;

	(void)mask;
	got = read(fd, keys->line + keys->used, sizeof keys->line - 1 - keys->used);
	if (got <= 0)
		return 0;
	keys->used += (size_t)got;
	keys->line[keys->used] = '\0';
	while ((end = strchr(keys->line, '\n')) != NULL) {
		*end = '\0';
		run_command(keys, keys->line);
		keys->used -= (size_t)(end + 1 - keys->line);
		memmove(keys->line, end + 1, keys->used + 1);
	}
	if (keys->used == sizeof keys->line - 1)
		keys->used = 0; /* a line too long for anything we take */
	return 0;
}

static void destroy_keys(struct wl_listener *listener, void *data)
{
	struct keys *keys = wl_container_of(listener, keys, destroy_listener);

	(void)data;
	wl_event_source_remove(keys->source);
	weston_seat_release(&keys->seat);
	close(keys->keep_open);
	close(keys->fifo);
	free(keys);
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	const char *path = getenv("WESTON_KEYS_FIFO");
	struct keys *keys;

	(void)argc;
	(void)argv;
	if (path == NULL || path[0] == '\0') {
		weston_log("weston_keys: WESTON_KEYS_FIFO is not set\n");
		return -1;
	}
	keys = calloc(1, sizeof *keys);
	if (keys == NULL)
		return -1;
	keys->compositor = compositor;
	keys->fifo = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	keys->keep_open = keys->fifo < 0 ? -1 : open(path, O_WRONLY | O_CLOEXEC);
	if (keys->keep_open < 0) {
		weston_log("weston_keys: cannot open the FIFO %s: %s\n", path, strerror(errno));
		if (keys->fifo >= 0)
			close(keys->fifo);
		free(keys);
		return -1;
	}

	weston_seat_init(&keys->seat, compositor, "keys");
	weston_seat_init_keyboard(&keys->seat, NULL);
	keys->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), keys->fifo,
					    WL_EVENT_READABLE, read_fifo, keys);
	weston_compositor_add_destroy_listener_once(compositor, &keys->destroy_listener, destroy_keys);
	return 0;
}
