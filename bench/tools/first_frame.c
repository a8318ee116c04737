/* Starts a program and watches its window on the X display ($DISPLAY):
 * the time from exec to the window being mapped and to its first drawn
 * frame (the first time its pixels show more than a blank), then its
 * resident memory, and the CPU it uses and how often it wakes (voluntary
 * context switches over all its threads) while left alone.
 *
 *   first_frame [--name TITLE] [--settle SECONDS] [--idle SECONDS] PROGRAM [ARGS...]
 *
 * TITLE is the window's title (default "Quillix"). Prints one line of figures:
 *   mapped_ms=... first_frame_ms=... rss_kib=... idle_cpu_percent=... idle_wakeups_per_s=... exit=...
 */
#include <dirent.h>
#include <fcntl.h>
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

/* Voluntary context switches of every thread of the process so far. */
static long wakeups(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    long total = 0;
    struct dirent* task;
    while ((task = readdir(tasks))) {
        if (task->d_name[0] == '.')
            continue;
        char status[320];
        snprintf(status, sizeof status, "/proc/%d/task/%s/status", (int)pid, task->d_name);
        FILE* f = fopen(status, "r");
        if (!f)
            continue;
        char line[256];
        long n = 0;
        while (fgets(line, sizeof line, f)) {
            if (sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1)
                total += n;
        }
        fclose(f);
    }
    closedir(tasks);
    return total;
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
    const char* name = "Quillix";
    int first = 1;
    while (first < argc && strncmp(argv[first], "--", 2) == 0) {
        if (strcmp(argv[first], "--name") == 0 && first + 1 < argc)
            name = argv[++first];
        else if (strcmp(argv[first], "--settle") == 0 && first + 1 < argc)
            settle = atof(argv[++first]);
        else if (strcmp(argv[first], "--idle") == 0 && first + 1 < argc)
            idle = atof(argv[++first]);
        ++first;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: first_frame [--name TITLE] [--settle S] [--idle S] PROGRAM [ARGS...]\n");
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
        /* Its own output would mix with the figures. */
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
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
            window = find_named(display, DefaultRootWindow(display), name);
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
    long wakeupsBefore = wakeups(pid);
    double idleStart = now_ms();
    usleep((useconds_t)(idle * 1e6));
    long ticksAfter = cpu_ticks(pid);
    long wakeupsAfter = wakeups(pid);
    double idleMs = now_ms() - idleStart;
    double cpu = idleMs > 0 ? 100.0 * (ticksAfter - ticksBefore) / sysconf(_SC_CLK_TCK) / (idleMs / 1000) : 0;
    double woken = idleMs > 0 ? (wakeupsAfter - wakeupsBefore) / (idleMs / 1000) : 0;

    /* A program that does not end on SIGTERM within 5 s is killed. */
    kill(pid, SIGTERM);
    int status = 0;
    double termStart = now_ms();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (now_ms() - termStart > 5000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    printf("mapped_ms=%.1f first_frame_ms=%.1f rss_kib=%ld idle_cpu_percent=%.2f idle_wakeups_per_s=%.1f exit=%d\n",
        mapped, frame, rss, cpu, woken, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    XCloseDisplay(display);
    return 0;
}
