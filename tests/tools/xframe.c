/* xframe.c -- maps the game's frame onto the X screen for the whole-program tests, and reads
   the screen there. The window shows the 640-wide frame (480 rows, or in widescreen the 360
   rows from row 60) scaled to fit and centred between bars, so a frame pixel's place on the
   screen follows from the window's place and size.
     xframe WINDOW WIDE point H V             prints the screen "X Y" of frame column H, row V
     xframe WINDOW WIDE colours H V W H ...   prints the mean colour "R G B" (0..255) of each
                                              frame rectangle as the screen shows it now
   Reading a few small rectangles takes milliseconds, where a screenshot of the whole screen
   takes a second on a busy machine: a test can watch for a picture that shows briefly. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Where the frame lies on the screen: its origin and scale. */
struct Mapping {
    double x, y, scale;
    int band;
};

static int MapWindow(Display *display, Window window, int wide, struct Mapping *m)
{
    XWindowAttributes a;
    Window child;
    int x, y;
    if (!XGetWindowAttributes(display, window, &a)) return 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    int logicalHeight = wide ? 360 : 480;
    double s = a.width / 640.0;
    if (a.height / (double)logicalHeight < s) s = a.height / (double)logicalHeight;
    m->scale = s;
    m->x = x + (int)((a.width - 640 * s) / 2);
    m->y = y + (int)((a.height - logicalHeight * s) / 2);
    m->band = wide ? 60 : 0;
    return 1;
}

/* The channel of a pixel value under a visual's mask, scaled to 0..255. */
static unsigned Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    return (unsigned)(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

/* The mean colour of the whole screen pixels inside a frame rectangle (cut to the screen). */
static int PrintMean(Display *display, const struct Mapping *m, const int r[4])
{
    Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    XGetWindowAttributes(display, root, &screen);
    double x0 = m->x + r[0] * m->scale, y0 = m->y + (r[1] - m->band) * m->scale;
    int left = (int)(x0 + 0.999), top = (int)(y0 + 0.999);
    int right = (int)(x0 + r[2] * m->scale), bottom = (int)(y0 + r[3] * m->scale);
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > screen.width) right = screen.width;
    if (bottom > screen.height) bottom = screen.height;
    if (right <= left || bottom <= top) return 0;
    int w = right - left, h = bottom - top;
    XImage *image = XGetImage(display, root, left, top, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long sum[3] = {0, 0, 0};
    for (int v = 0; v < h; v++)
        for (int u = 0; u < w; u++) {
            unsigned long pixel = XGetPixel(image, u, v);
            sum[0] += Channel(pixel, image->red_mask);
            sum[1] += Channel(pixel, image->green_mask);
            sum[2] += Channel(pixel, image->blue_mask);
        }
    unsigned long n = (unsigned long)w * (unsigned long)h;
    printf("%lu %lu %lu\n", (sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
    XDestroyImage(image);
    return 1;
}

static int Usage(void)
{
    fprintf(stderr, "usage: xframe WINDOW WIDE point H V\n"
                    "       xframe WINDOW WIDE colours H V W H [H V W H ...]\n");
    return 2;
}

int main(int argc, char **argv)
{
    if (argc < 4) return Usage();
    int points = strcmp(argv[3], "point") == 0;
    if (points ? argc != 6 : strcmp(argv[3], "colours") != 0 || argc < 8 || (argc - 4) % 4 != 0)
        return Usage();
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xframe: cannot open display\n");
        return 1;
    }
    struct Mapping m;
    if (!MapWindow(display, (Window)strtoul(argv[1], NULL, 0), atoi(argv[2]), &m)) {
        fprintf(stderr, "xframe: no window %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    int status = 0;
    if (points) {
        printf("%d %d\n", (int)(m.x + (atoi(argv[4]) + 0.5) * m.scale),
               (int)(m.y + (atoi(argv[5]) - m.band + 0.5) * m.scale));
    } else {
        for (int i = 4; i < argc && status == 0; i += 4) {
            int r[4] = {atoi(argv[i]), atoi(argv[i + 1]), atoi(argv[i + 2]), atoi(argv[i + 3])};
            if (!PrintMean(display, &m, r)) {
                fprintf(stderr, "xframe: cannot read %s %s %s %s\n", argv[i], argv[i + 1], argv[i + 2],
                        argv[i + 3]);
                status = 1;
            }
        }
    }
    XCloseDisplay(display);
    return status;
}
