/* firstpicture.c -- starts a program and reports when the screen first shows a picture.
 *   fizz_firstpicture REPORT PROGRAM [ARGUMENTS...]
 * Writes to REPORT, line by line: "pid N" at once; "first_picture_ms T" once the root
 * window's sampled rows show a picture, a few colours other than black (polled every
 * 5 ms; a window manager's flat frame colour does not count; T counted from
 * just before the program was started) and "first_picture_cpu_ms C", the processor time
 * the program had used by then, which a busy machine inflates far less than T; and when
 * the program ends, "ended_ns T"
 * (CLOCK_REALTIME, as `date +%s%N` gives) and "status S". Exits with the program's status.
 * The rows sampled lie at 40 % of the screen's height, where a window in the middle of
 * the screen and a full-screen picture both show, away from the pointer's first place. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { SampledRows = 8, PictureColours = 4, PollMicroseconds = 5000 };

static double Milliseconds(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* A picture, not a window manager's frame or a cleared window: the sampled rows hold
 * a few different colours other than black. */
static int ShowsAPicture(Display *display, Window root, int width, int top)
{
    XImage *image = XGetImage(display, root, 0, top, (unsigned)width, SampledRows, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long seen[PictureColours];
    int count = 0;
    for (int y = 0; y < SampledRows && count < PictureColours; y++)
        for (int x = 0; x < width && count < PictureColours; x++) {
            unsigned long c = XGetPixel(image, x, y) & 0xFFFFFF;
            int known = c == 0;
            for (int i = 0; i < count && !known; i++) known = seen[i] == c;
            if (!known) seen[count++] = c;
        }
    XDestroyImage(image);
    return count >= PictureColours;
}

/* User plus system time of a process so far, from /proc. */
static double CpuMilliseconds(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    const char *p = strrchr(text, ')'); /* the command name may hold spaces */
    unsigned long user = 0, system = 0;
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return -1;
    return (user + system) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static void Report(FILE *report, const char *line)
{
    fputs(line, report);
    fflush(report);
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s REPORT PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    FILE *report = fopen(argv[1], "w");
    Display *display = XOpenDisplay(NULL);
    if (!report || !display) {
        fprintf(stderr, "firstpicture: cannot open %s\n", report ? "the display" : argv[1]);
        return 2;
    }
    Window root = DefaultRootWindow(display);
    int width = DisplayWidth(display, DefaultScreen(display));
    int top = DisplayHeight(display, DefaultScreen(display)) * 2 / 5;
    double start = Milliseconds(CLOCK_MONOTONIC);
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    char line[128];
    snprintf(line, sizeof line, "pid %d\n", (int)child);
    Report(report, line);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (ShowsAPicture(display, root, width, top)) {
            snprintf(line, sizeof line, "first_picture_ms %.1f\nfirst_picture_cpu_ms %.0f\n",
                     Milliseconds(CLOCK_MONOTONIC) - start, CpuMilliseconds(child));
            Report(report, line);
            waitpid(child, &status, 0);
            break;
        }
        usleep(PollMicroseconds);
    }
    snprintf(line, sizeof line, "ended_ns %.0f\n", Milliseconds(CLOCK_REALTIME) * 1e6);
    Report(report, line);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    snprintf(line, sizeof line, "status %d\n", code);
    Report(report, line);
    fclose(report);
    XCloseDisplay(display);
    return code;
}
