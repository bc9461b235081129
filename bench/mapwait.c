// SPDX-License-Identifier: GPL-3.0-or-later
/* Starts a program and reports how long it took until a top-level window with a given name
 * was mapped, from the X server's own MapNotify event (no polling).
 * Usage: mapwait NAME PROGRAM [ARGS...]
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

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: mapwait NAME PROGRAM [ARGS...]\n");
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
        if (strcmp(name, want) == 0) {
            printf("%.1f %d\n", t - t0, (int)pid);
            fflush(stdout);
            XCloseDisplay(d);
            return 0;
        }
    }
    fprintf(stderr, "mapwait: no window named '%s' within 30 s\n", want);
    kill(pid, SIGTERM);
    return 1;
}
