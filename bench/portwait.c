// SPDX-License-Identifier: GPL-3.0-or-later
/* Runs a command that starts a program (bench/mapwait) and reports, besides the command's own
 * output line, how long it took until a JACK port whose full name begins with PREFIX was
 * registered, from the JACK server's own port-registration callback (no polling). The time
 * counts from the moment the command is started, so it includes starting the command itself
 * (for mapwait, well under a millisecond of the program's start).
 * Usage: portwait PREFIX COMMAND [ARGS...]
 * Prints "<command's line> <milliseconds>" (or "<command's line> -" when no such port came
 * within 10 s) and exits with the command's status. */
#define _POSIX_C_SOURCE 200809L
#include <jack/jack.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char* prefix;
static jack_client_t* client;
static _Atomic double port_ms = -1;

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void on_port(jack_port_id_t id, int registered, void* arg) {
    (void)arg;
    if (!registered || port_ms >= 0) return;
    const double t = now_ms();
    jack_port_t* port = jack_port_by_id(client, id);
    if (port && strncmp(jack_port_name(port), prefix, strlen(prefix)) == 0) port_ms = t;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: portwait PREFIX COMMAND [ARGS...]\n");
        return 2;
    }
    prefix = argv[1];
    client = jack_client_open("portwait", JackNoStartServer, NULL);
    if (!client) {
        fprintf(stderr, "portwait: no JACK server\n");
        return 1;
    }
    jack_set_port_registration_callback(client, on_port, NULL);
    if (jack_activate(client) != 0) {
        fprintf(stderr, "portwait: the JACK server did not take the client\n");
        return 1;
    }
    int out[2];
    if (pipe(out) != 0) return 1;
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    close(out[1]);
    char line[512] = "";
    FILE* in = fdopen(out[0], "r");
    if (!in || !fgets(line, sizeof line, in)) line[0] = 0;
    line[strcspn(line, "\n")] = 0;
    int status = 0;
    waitpid(child, &status, 0);
    const struct timespec tick = {0, 10000000};
    for (int i = 0; i < 1000 && port_ms < 0; ++i) nanosleep(&tick, NULL);
    const double t = port_ms;
    jack_client_close(client);
    if (t >= 0)
        printf("%s %.1f\n", line, t - start);
    else
        printf("%s -\n", line);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
