/* A native X window for the tests under a window manager: plain white, at
 * the place and size given, managed like any Linux program's window (the
 * window manager frames it and stacks it above Wine's frameless windows).
 * It writes its window id to ID-FILE once it is mapped, and stays while
 * that file is there (looked at ten times a second), at most for the
 * seconds given.
 *
 * Usage: cover-window X Y WIDTH HEIGHT SECONDS ID-FILE */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: cover-window X Y WIDTH HEIGHT SECONDS ID-FILE\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const int width = atoi(argv[3]), height = atoi(argv[4]), seconds = atoi(argv[5]);
    if (width <= 0 || height <= 0 || seconds <= 0) return 2;
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, (unsigned)width,
                                              (unsigned)height, 0, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    XSizeHints hints;
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "cover-window");
    XClassHint classHint = {"cover-window", "CoverWindow"};
    XSetClassHint(display, window, &classHint);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    const char* idFile = argv[6];
    FILE* id = fopen(idFile, "w");
    if (!id) return 1;
    fprintf(id, "0x%lx\n", window);
    fclose(id);
    const time_t end = time(NULL) + seconds;
    while (time(NULL) < end && access(idFile, F_OK) == 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        usleep(100000);
    }
    XCloseDisplay(display);
    return 0;
}
