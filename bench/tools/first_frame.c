/* Starts a program and watches its window on the X display ($DISPLAY):
 * the time from exec to the window being mapped and to its first drawn
 * frame (the first time its pixels show more than a blank), then its
 * resident memory and the CPU it uses while left alone.
 *
 *   first_frame [--settle SECONDS] [--idle SECONDS] PROGRAM [ARGS...]
 *
 * Prints one line of figures:
 *   mapped_ms=... first_frame_ms=... rss_kib=... idle_cpu_percent=...
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static Window find_named(Display* display, Window parent, const char* name)
{
    Window root, up, *children = NULL;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = NULL;
        if (XFetchName(display, children[i], &title) && title) {
            if (strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
        if (!found)
            found = find_named(display, children[i], name);
    }
    if (children)
        XFree(children);
    return found;
}

static int ignore_errors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

/* More than two distinct pixel values along a few rows across the window.
 * Reading whole windows back would keep the X server busy and slow down the
 * very program being timed. */
static int drawn(Display* display, Window window, int width, int height)
{
    unsigned long seen[3];
    int distinct = 0;
    for (int row = 1; row <= 7 && distinct < 3; ++row) {
        XImage* image = XGetImage(display, window, 0, height * row / 8, width, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        for (int x = 0; x < width && distinct < 3; ++x) {
            unsigned long p = XGetPixel(image, x, 0) & 0xffffff;
            int known = 0;
            for (int i = 0; i < distinct; ++i)
                known |= seen[i] == p;
            if (!known)
                seen[distinct++] = p;
        }
        XDestroyImage(image);
    }
    return distinct >= 3;
}

static long cpu_ticks(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char buffer[1024];
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    char* p = strrchr(buffer, ')');
    if (!p)
        return -1;
    long utime = 0, stime = 0;
    /* Fields after the command: state(3) ... utime(14) stime(15). */
    sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    return utime + stime;
}

static long rss_kib(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    }
    fclose(f);
    return kib;
}

int main(int argc, char** argv)
{
    double settle = 5, idle = 5;
    int first = 1;
    while (first < argc && strncmp(argv[first], "--", 2) == 0) {
        if (strcmp(argv[first], "--settle") == 0 && first + 1 < argc)
            settle = atof(argv[++first]);
        else if (strcmp(argv[first], "--idle") == 0 && first + 1 < argc)
            idle = atof(argv[++first]);
        ++first;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: first_frame [--settle S] [--idle S] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first_frame: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);

    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[first], argv + first);
        _exit(127);
    }
    double mapped = -1, frame = -1;
    Window window = 0;
    while (now_ms() - start < 10000 && frame < 0) {
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "first_frame: the program ended\n");
            return 1;
        }
        if (!window)
            window = find_named(display, DefaultRootWindow(display), "Quillix");
        if (window) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
                if (mapped < 0)
                    mapped = now_ms() - start;
                if (drawn(display, window, attributes.width, attributes.height))
                    frame = now_ms() - start;
            }
        }
        if (frame < 0)
            usleep(1000);
    }
    if (frame < 0) {
        fprintf(stderr, "first_frame: no frame within 10 s\n");
        kill(pid, SIGKILL);
        return 1;
    }
    /* Memory once the program has settled at its first screen. */
    double settleUntil = start + settle * 1000;
    while (now_ms() < settleUntil)
        usleep(10000);
    long rss = rss_kib(pid);
    /* CPU while nobody touches it. */
    long ticksBefore = cpu_ticks(pid);
    double idleStart = now_ms();
    usleep((useconds_t)(idle * 1e6));
    long ticksAfter = cpu_ticks(pid);
    double idleMs = now_ms() - idleStart;
    double cpu = 100.0 * (ticksAfter - ticksBefore) / sysconf(_SC_CLK_TCK) / (idleMs / 1000);

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    printf("mapped_ms=%.1f first_frame_ms=%.1f rss_kib=%ld idle_cpu_percent=%.2f exit=%d\n", mapped, frame, rss,
        cpu, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    XCloseDisplay(display);
    return 0;
}
