// SPDX-License-Identifier: GPL-3.0-or-later
/* PC key to MIDI: injects keys through XTEST and times when the MIDI they cause reaches a JACK
 * MIDI input port of its own, the same way for any program under test.
 *
 *   keylat [OPTIONS] -- PROGRAM [ARGS...]
 *       registers the JACK input port first (so a program can connect to it at start), starts
 *       PROGRAM, waits for its top-level window named WINDOW (--window, a shell pattern) to be
 *       mapped and for a connection to the port, gives that window the input focus, then plays.
 *   keylat [OPTIONS]
 *       without a program: the measuring floor. The keys go to a plain X window of keylat's own
 *       and are timed when the X server delivers them to it (key-down and key-up alike).
 *
 * Options:
 *   --window PATTERN   window to type into (with a program)
 *   --keys "z x c"     keys (X keysym names) played in turn; default "z x c v b n m"
 *   --presses N        single presses at jittered intervals (default 120)
 *   --burst RATE:N     after the single presses, N key events (presses and releases in turn)
 *                      at RATE events per second; may be given more than once. RATE "max":
 *                      the events back to back, as fast as this process can inject them
 *   --late MS          a note-on (note-off) of a burst is late when it arrives more than MS
 *                      after its key-down (key-up)
 *   --settle MS        wait after the window is up before the first key (default 1500)
 *   --label TEXT       first word of each output line
 *
 * Output, one line per measurement (times in ms). Note-ons are timed from their key-down,
 * note-offs (off_...) from their key-up; a single press waits for its note-off (up to 500 ms)
 * before it rests, and in a burst each note-off is matched to the oldest unanswered key-up of
 * its key, as each note-on to the oldest unanswered key-down:
 *   LABEL single n=.. median=.. p95=.. min=.. max=.. lost=.. off_n=.. off_median=.. off_p95=..
 *         off_min=.. off_max=.. off_lost=.. xruns=..
 *   LABEL burst rate=.. per_s=.. events=.. sent_in=.. noteons=.. noteoffs=.. lost_on=.. lost_off=..
 *         wrong=.. late=.. median=.. p99=.. max=.. off_late=.. off_median=.. off_p99=.. off_max=..
 *         xruns=.. most_in_cycle=..
 * rate: the rate asked for ("max" for back to back); per_s: the rate the events went out at.
 * xruns: cycles the JACK server reported as overrun (a client, possibly keylat itself, not
 * done in time) during that measurement; MIDI of such a cycle can be lost on the way.
 * most_in_cycle: the most MIDI messages that arrived in one JACK cycle during a burst.
 * Exit status 0 when it measured, 1 when the set-up failed. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <errno.h>
#include <fnmatch.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_KEYS 32
#define MAX_BURSTS 8

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void sleep_until(double t_ms) {
    struct timespec ts;
    ts.tv_sec = (time_t)(t_ms / 1e3);
    ts.tv_nsec = (long)((t_ms - ts.tv_sec * 1e3) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, NULL) == EINTR) {}
}

/* ---- JACK side: every MIDI message that arrives, stamped when the process cycle sees it ---- */

typedef struct {
    double t;
    unsigned char status, data1, data2;
} Arrival;

static jack_client_t* jack;
static jack_port_t* in_port;
static jack_ringbuffer_t* arrivals;
static sem_t arrived;
static volatile int overflow;
static volatile int xruns;              /* counted by JACK's thread, read between phases */
static volatile uint32_t most_in_cycle; /* the most messages one cycle brought */

static int on_xrun(void* arg) {
    (void)arg;
    __atomic_add_fetch(&xruns, 1, __ATOMIC_RELAXED);
    return 0;
}
static int xrun_count(void) { return __atomic_load_n(&xruns, __ATOMIC_RELAXED); }

static int process(jack_nframes_t nframes, void* arg) {
    (void)arg;
    void* buf = jack_port_get_buffer(in_port, nframes);
    const uint32_t n = jack_midi_get_event_count(buf);
    if (!n) return 0;
    if (n > most_in_cycle) most_in_cycle = n;
    const double t = now_ms();
    for (uint32_t i = 0; i < n; ++i) {
        jack_midi_event_t ev;
        if (jack_midi_event_get(&ev, buf, i) != 0 || ev.size < 1) continue;
        Arrival a = {t, ev.buffer[0], ev.size > 1 ? ev.buffer[1] : 0, ev.size > 2 ? ev.buffer[2] : 0};
        if (jack_ringbuffer_write_space(arrivals) < sizeof a) {
            overflow = 1;
            continue;
        }
        jack_ringbuffer_write(arrivals, (const char*)&a, sizeof a);
    }
    sem_post(&arrived);
    return 0;
}

static int is_note_on(const Arrival* a) { return (a->status & 0xF0) == 0x90 && a->data2 > 0; }
static int is_note_off(const Arrival* a) {
    return (a->status & 0xF0) == 0x80 || ((a->status & 0xF0) == 0x90 && a->data2 == 0);
}

/* Next arrival, waiting until `deadline` (ms); 0 when none came. */
static int next_arrival(Arrival* a, double deadline) {
    for (;;) {
        if (jack_ringbuffer_read_space(arrivals) >= sizeof *a) {
            jack_ringbuffer_read(arrivals, (char*)a, sizeof *a);
            return 1;
        }
        const double left = deadline - now_ms();
        if (left <= 0) return 0;
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        long ns = ts.tv_nsec + (long)(left * 1e6);
        ts.tv_sec += ns / 1000000000L;
        ts.tv_nsec = ns % 1000000000L;
        sem_timedwait(&arrived, &ts);
    }
}

static void drain(double quiet_ms) {
    Arrival a;
    while (next_arrival(&a, now_ms() + quiet_ms)) {}
}

/* ---- X side ---- */

static Display* dpy;
static Window own; /* the floor's window */

static void window_name(Window w, char* out, size_t size) {
    out[0] = 0;
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False), net = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, net, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        snprintf(out, size, "%s", (char*)data);
        XFree(data);
        return;
    }
    char* name = NULL;
    if (XFetchName(dpy, w, &name) && name) {
        snprintf(out, size, "%s", name);
        XFree(name);
    }
}

/* A viewable top-level window whose name matches; 0 when there is none. */
static Window find_window(const char* pattern) {
    Window root, parent, *kids = NULL, found = 0;
    unsigned n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes wa;
        if (!XGetWindowAttributes(dpy, kids[i], &wa) || wa.map_state != IsViewable) continue;
        char name[512];
        window_name(kids[i], name, sizeof name);
        if (fnmatch(pattern, name, 0) == 0) found = kids[i];
    }
    if (kids) XFree(kids);
    return found;
}

static int ignore_x_errors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static void focus(Window w) {
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, w, &wa);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), wa.width / 2, wa.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
}

static void key(KeyCode kc, Bool down) {
    XTestFakeKeyEvent(dpy, kc, down, CurrentTime);
    XFlush(dpy);
}

/* Floor: waits for our own window to get a key event of `type` (KeyPress or KeyRelease);
 * returns its time or 0. */
static double own_key_event(int type, double deadline) {
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == type && e.xkey.window == own) return now_ms();
        }
        const double left = deadline - now_ms();
        if (left <= 0) return 0;
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, (int)left + 1);
    }
}

static void drain_x(void) {
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
}

/* ---- statistics ---- */

static int cmp_double(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}
static double quantile(double* v, int n, double q) {
    if (n == 0) return 0;
    qsort(v, n, sizeof *v, cmp_double);
    int i = (int)(q * (n - 1) + 0.5);
    return v[i];
}

/* ---- main ---- */

static pid_t child;
static void end_child(void) {
    if (child > 0) {
        kill(child, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(child, NULL, WNOHANG) == child) {
                child = 0;
                return;
            }
            usleep(20000);
        }
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        child = 0;
    }
}

int main(int argc, char** argv) {
    const char* pattern = NULL;
    const char* keys_text = "z x c v b n m";
    const char* label = "keylat";
    int presses = 120, nbursts = 0, burst_rate[MAX_BURSTS], burst_events[MAX_BURSTS];
    double late_ms = 10, settle_ms = 1500;
    char** program = NULL;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : NULL;
        if (!strcmp(a, "--")) {
            program = argv + i + 1;
            break;
        } else if (!strcmp(a, "--window") && v) {
            pattern = v, ++i;
        } else if (!strcmp(a, "--keys") && v) {
            keys_text = v, ++i;
        } else if (!strcmp(a, "--presses") && v) {
            presses = atoi(v), ++i;
        } else if (!strcmp(a, "--late") && v) {
            late_ms = atof(v), ++i;
        } else if (!strcmp(a, "--settle") && v) {
            settle_ms = atof(v), ++i;
        } else if (!strcmp(a, "--label") && v) {
            label = v, ++i;
        } else if (!strcmp(a, "--burst") && v && nbursts < MAX_BURSTS && !strncmp(v, "max:", 4) &&
                   (burst_events[nbursts] = atoi(v + 4)) > 0) {
            burst_rate[nbursts] = 0; /* back to back */
            ++nbursts, ++i;
        } else if (!strcmp(a, "--burst") && v && nbursts < MAX_BURSTS &&
                   sscanf(v, "%d:%d", &burst_rate[nbursts], &burst_events[nbursts]) == 2 && burst_rate[nbursts] > 0) {
            ++nbursts, ++i;
        } else {
            fprintf(stderr, "keylat: unknown or incomplete option '%s' (see the comment at the top of keylat.c)\n", a);
            return 1;
        }
    }
    if (program && (!program[0] || !pattern)) {
        fprintf(stderr, "keylat: a program needs --window and a command after --\n");
        return 1;
    }

    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "keylat: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    int ev, er, maj, min;
    if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min)) {
        fprintf(stderr, "keylat: the X server has no XTEST\n");
        return 1;
    }
    KeyCode keys[MAX_KEYS];
    int nkeys = 0;
    {
        char buf[256];
        snprintf(buf, sizeof buf, "%s", keys_text);
        for (char* t = strtok(buf, " "); t && nkeys < MAX_KEYS; t = strtok(NULL, " ")) {
            KeySym s = XStringToKeysym(t);
            KeyCode kc = s == NoSymbol ? 0 : XKeysymToKeycode(dpy, s);
            if (!kc) {
                fprintf(stderr, "keylat: no key '%s' on this display\n", t);
                return 1;
            }
            keys[nkeys++] = kc;
        }
    }
    if (!nkeys) return 1;

    Window target;
    if (program) {
        arrivals = jack_ringbuffer_create(1 << 20);
        sem_init(&arrived, 0, 0);
        jack = jack_client_open("keylat", JackNoStartServer, NULL);
        if (!jack) {
            fprintf(stderr, "keylat: no JACK server (JACK_DEFAULT_SERVER=%s)\n", getenv("JACK_DEFAULT_SERVER"));
            return 1;
        }
        in_port = jack_port_register(jack, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(jack, process, NULL);
        jack_set_xrun_callback(jack, on_xrun, NULL);
        if (!in_port || jack_activate(jack) != 0) {
            fprintf(stderr, "keylat: cannot set up the JACK port\n");
            return 1;
        }
        XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
        XSync(dpy, False);
        child = fork();
        if (child == 0) {
            freopen("/dev/null", "w", stdout);
            execvp(program[0], program);
            _exit(127);
        }
        atexit(end_child);
        target = 0;
        const double t0 = now_ms();
        while (!target && now_ms() - t0 < 30000) {
            target = find_window(pattern);
            if (!target) usleep(20000);
        }
        if (!target) {
            fprintf(stderr, "keylat: no window named '%s' within 30 s\n", pattern);
            return 1;
        }
        while (jack_port_connected(in_port) == 0 && now_ms() - t0 < 30000) usleep(20000);
        if (!jack_port_connected(in_port)) {
            fprintf(stderr, "keylat: nothing connected to keylat:midi_in within 30 s\n");
            return 1;
        }
    } else {
        own = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 100, 0, 0, 0);
        XStoreName(dpy, own, "keylat floor");
        XSelectInput(dpy, own, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapRaised(dpy, own);
        for (;;) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify) break;
        }
        target = own;
    }
    sleep_until(now_ms() + settle_ms);
    focus(target);
    sleep_until(now_ms() + 200);
    if (program) drain(50);
    drain_x();

    /* Single presses: press, wait for the note-on, hold 20-40 ms, release, wait for the note-off,
     * rest until 30-90 ms after the release. */
    srand(12345);
    int notes[MAX_KEYS];
    for (int k = 0; k < MAX_KEYS; ++k) notes[k] = -1;
    double* lat = calloc(presses + 1, sizeof(double));
    double* off_lat = calloc(presses + 1, sizeof(double));
    int got = 0, lost = 0, off_got = 0, off_lost = 0;
    const int xruns_before = xrun_count();
    for (int i = 0; i < presses; ++i) {
        const int k = i % nkeys;
        const double t0 = now_ms();
        key(keys[k], True);
        double t1 = 0;
        if (program) {
            Arrival a;
            while (next_arrival(&a, t0 + 500))
                if (is_note_on(&a)) {
                    t1 = a.t;
                    if (notes[k] < 0) notes[k] = a.data1;
                    break;
                }
        } else {
            t1 = own_key_event(KeyPress, t0 + 500);
        }
        if (t1 > 0)
            lat[got++] = t1 - t0;
        else
            ++lost;
        sleep_until(now_ms() + 20 + rand() % 21);
        const double r0 = now_ms();
        key(keys[k], False);
        const double rest = 30 + rand() % 61;
        double r1 = 0;
        if (program) {
            /* The key's note-off; any note-off when its note-on never came to tell the note. */
            Arrival a;
            while (next_arrival(&a, r0 + 500))
                if (is_note_off(&a) && (notes[k] < 0 || a.data1 == notes[k])) {
                    r1 = a.t;
                    break;
                }
        } else {
            r1 = own_key_event(KeyRelease, r0 + 500);
        }
        if (r1 > 0)
            off_lat[off_got++] = r1 - r0;
        else
            ++off_lost;
        sleep_until(r0 + rest);
        if (program) drain(0);
        drain_x();
    }
    const double med = quantile(lat, got, 0.5), p95 = quantile(lat, got, 0.95);
    const double lo = got ? lat[0] : 0, hi = got ? lat[got - 1] : 0;
    const double off_med = quantile(off_lat, off_got, 0.5), off_p95 = quantile(off_lat, off_got, 0.95);
    const double off_lo = off_got ? off_lat[0] : 0, off_hi = off_got ? off_lat[off_got - 1] : 0;
    printf(
        "%s single n=%d median=%.3f p95=%.3f min=%.3f max=%.3f lost=%d off_n=%d off_median=%.3f off_p95=%.3f "
        "off_min=%.3f off_max=%.3f off_lost=%d xruns=%d\n",
        label, got, med, p95, lo, hi, lost, off_got, off_med, off_p95, off_lo, off_hi, off_lost,
        xrun_count() - xruns_before);
    fflush(stdout);

    /* Bursts: press and release the keys in turn, one event every 1/RATE s (or back to back). */
    for (int b = 0; b < nbursts && program; ++b) {
        const int events = burst_events[b] & ~1, npress = events / 2;
        const double step = burst_rate[b] > 0 ? 1000.0 / burst_rate[b] : 0;
        double* sent = calloc(npress, sizeof(double)); /* each press's key-down */
        double* up = calloc(npress, sizeof(double));   /* and its key-up */
        double* blat = calloc(npress, sizeof(double));
        double* olat = calloc(npress, sizeof(double));
        drain(100);
        const int burst_xruns = xrun_count();
        most_in_cycle = 0;
        const double start = now_ms() + 5;
        sleep_until(start);
        for (int e = 0; e < events; ++e) {
            if (step > 0) sleep_until(start + e * step);
            const int p = e / 2;
            if (e % 2 == 0)
                sent[p] = now_ms();
            else
                up[p] = now_ms();
            key(keys[p % nkeys], e % 2 == 0);
        }
        const double end = now_ms();
        /* The note of an arrival tells which key it belongs to: a note-on answers the oldest
         * unanswered key-down of that key, a note-off its oldest unanswered key-up (keys may
         * overtake each other, a lost note does not shift the rest). */
        int next[MAX_KEYS], next_off[MAX_KEYS], matched = 0, off_matched = 0, offs = 0, wrong = 0, late = 0;
        int off_late = 0;
        for (int k = 0; k < nkeys; ++k) next[k] = next_off[k] = k;
        Arrival a;
        while (next_arrival(&a, (matched < npress || offs < npress) ? end + 1000 : now_ms() + 100)) {
            const int on = is_note_on(&a);
            if (!on && !is_note_off(&a)) continue;
            if (!on) ++offs;
            int k = 0;
            while (k < nkeys && notes[k] != a.data1) ++k;
            int* oldest = on ? next : next_off;
            if (k == nkeys || oldest[k] >= npress) {
                ++wrong;
                continue;
            }
            const double l = a.t - (on ? sent : up)[oldest[k]];
            oldest[k] += nkeys;
            if (on) {
                blat[matched++] = l;
                if (l > late_ms) ++late;
            } else {
                olat[off_matched++] = l;
                if (l > late_ms) ++off_late;
            }
        }
        const double bmed = quantile(blat, matched, 0.5), bp99 = quantile(blat, matched, 0.99);
        const double bmax = matched ? blat[matched - 1] : 0;
        const double omed = quantile(olat, off_matched, 0.5), op99 = quantile(olat, off_matched, 0.99);
        const double omax = off_matched ? olat[off_matched - 1] : 0;
        const int lost_offs = offs < npress ? npress - offs : 0;
        char rate[16];
        if (burst_rate[b] > 0)
            snprintf(rate, sizeof rate, "%d", burst_rate[b]);
        else
            snprintf(rate, sizeof rate, "max");
        printf(
            "%s burst rate=%s per_s=%.0f events=%d sent_in=%.1f noteons=%d noteoffs=%d lost_on=%d lost_off=%d "
            "wrong=%d late=%d median=%.3f p99=%.3f max=%.3f off_late=%d off_median=%.3f off_p99=%.3f off_max=%.3f "
            "xruns=%d most_in_cycle=%u\n",
            label, rate, end > start ? events * 1000.0 / (end - start) : 0, events, end - start, matched, offs,
            npress - matched, lost_offs, wrong, late, bmed, bp99, bmax, off_late, omed, op99, omax,
            xrun_count() - burst_xruns, (unsigned)most_in_cycle);
        fflush(stdout);
        free(sent);
        free(up);
        free(blat);
        free(olat);
        sleep_until(now_ms() + 300);
    }
    if (overflow) fprintf(stderr, "keylat: the arrival buffer overflowed\n");
    if (jack) {
        end_child();
        jack_client_close(jack);
    }
    XCloseDisplay(dpy);
    return 0;
}
