// SPDX-License-Identifier: GPL-3.0-or-later
/* Starts a program and reports how long it took until a top-level window with a given name
 * was mapped, from the X server's own MapNotify event (no polling).
 * Usage: mapwait [--windows N] NAME PROGRAM [ARGS...]
 *   --windows N: wait until N distinct top-level windows of the program (by _NET_WM_PID) have
 *   been mapped, the named one among them, and report the time of the last of them.
 * Prints "<milliseconds> <pid>" and leaves the program running. Exit 1 on timeout (30 s). */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* The window's name (_NET_WM_NAME, else WM_NAME), or "" when it has none yet. */
static void window_name(Display* d, Window w, char* out, size_t size) {
    out[0] = 0;
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False), net = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, w, net, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        snprintf(out, size, "%s", (char*)data);
        XFree(data);
        return;
    }
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        snprintf(out, size, "%s", name);
        XFree(name);
    }
}

/* The window's _NET_WM_PID, or -1. */
static long window_pid(Display* d, Window w) {
    Atom prop = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data) {
        if (n == 1 && format == 32) pid = *(long*)data;
        XFree(data);
    }
    return pid;
}

#define MAX_WINDOWS 64

int main(int argc, char** argv) {
    int windows = 1;
    if (argc > 2 && strcmp(argv[1], "--windows") == 0) {
        windows = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 3 || windows < 1 || windows > MAX_WINDOWS) {
        fprintf(stderr, "usage: mapwait [--windows N] NAME PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* want = argv[1];
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwait: cannot open display\n");
        return 2;
    }
    /* Top-level windows are children of the root window: their maps arrive as MapNotify. */
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    const double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        /* The caller reads our output to its end: the program must not hold it open. */
        freopen("/dev/null", "w", stdout);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int fd = ConnectionNumber(d);
    Window seen[MAX_WINDOWS];
    int count = 0, named = 0;
    while (now_ms() - t0 < 30000) {
        if (!XPending(d)) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapNotify) continue;
        const double t = now_ms();
        char name[512];
        window_name(d, e.xmap.window, name, sizeof name);
        if (strcmp(name, want) == 0) named = 1;
        if (windows > 1) {
            if (window_pid(d, e.xmap.window) != pid) continue;
            int known = 0;
            for (int i = 0; i < count; ++i) known |= seen[i] == e.xmap.window;
            if (!known && count < MAX_WINDOWS) seen[count++] = e.xmap.window;
        } else {
            count = named;
        }
        if (named && count >= windows) {
            printf("%.1f %d\n", t - t0, (int)pid);
            fflush(stdout);
            XCloseDisplay(d);
            return 0;
        }
    }
    if (windows > 1)
        fprintf(stderr, "mapwait: %d of %d windows mapped within 30 s ('%s' %s)\n", count, windows, want,
                named ? "among them" : "not seen");
    else
        fprintf(stderr, "mapwait: no window named '%s' within 30 s\n", want);
    kill(pid, SIGTERM);
    return 1;
}
