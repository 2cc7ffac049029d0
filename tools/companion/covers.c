/* The Linux side of Scurrik under a window manager: tells the program where
 * the native X windows are that the window manager stacks above it.
 *
 * Under Wine the program's creatures and props are unmanaged X windows,
 * which every window manager stacks above the windows it frames, and the
 * program cannot see native windows at all. This companion watches the
 * window manager's windows and writes, on its standard output (a pipe that
 * the run command connects to the program's standard input, and to nothing
 * else), one line each time their places change:
 *
 *     <count> <x> <y> <width> <height> ...   (topmost first, root pixels)
 *
 * It lists the frames of the managed windows that are not Wine's (Wine's
 * windows the program sees itself) and not the desktop's own (a desktop
 * window of a file manager lies below everything). With no window manager
 * on the display it lists nothing: there the X stacking is Wine's alone.
 * It waits without a timer for the X server's events (the window manager's
 * lists on the root window, and the moves of the frames it lists; none of
 * the creatures' many moves reach it) and ends when the program closes its
 * end of the pipe, or when the display goes away.
 *
 * Usage: scurrik-covers (DISPLAY from the environment). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { MaxCovers = 64 };  /* the program reads at most as many */

typedef struct {
    int x, y, width, height;
} Area;

static Atom wmState, netWmWindowType, netWmWindowTypeDesktop, netClientList, netClientListStacking,
    netSupportingWmCheck;

/* Errors for windows that went away between the tree and the question are
 * expected: they are skipped. */
static int IgnoreError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static int HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success) {
        return 0;
    }
    if (data) XFree(data);
    return type != None;
}

/* The window that the window manager manages inside a frame: the frame
 * itself or a descendant with WM_STATE, at most three levels down. */
static Window ClientOf(Display* display, Window window, int depth) {
    if (HasProperty(display, window, wmState)) return window;
    if (depth == 0) return None;
    Window root = None, parent = None, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned int i = count; i > 0 && found == None; --i) found = ClientOf(display, children[i - 1], depth - 1);
    if (children) XFree(children);
    return found;
}

static int IsDesktopWindow(Display* display, Window client) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, client, netWmWindowType, 0, 16, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success) {
        return 0;
    }
    int desktop = 0;
    if (data && type == XA_ATOM && format == 32) {
        const Atom* types = (const Atom*)data;
        for (unsigned long i = 0; i < count; ++i) desktop = desktop || types[i] == netWmWindowTypeDesktop;
    }
    if (data) XFree(data);
    return desktop;
}

/* Wine names its windows' class after the Windows program and marks them
 * with a class of "Wine" or a name ending in ".exe". */
static int IsWineWindow(Display* display, Window client) {
    XClassHint hint = {NULL, NULL};
    if (!XGetClassHint(display, client, &hint)) return 0;
    int wine = 0;
    if (hint.res_class && strcmp(hint.res_class, "Wine") == 0) wine = 1;
    if (hint.res_name) {
        const size_t length = strlen(hint.res_name);
        if (length >= 4 && strcasecmp(hint.res_name + length - 4, ".exe") == 0) wine = 1;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return wine;
}

static int WindowManagerRuns(Display* display, Window root) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, root, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) != Success) {
        return 0;
    }
    const int runs = data && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return runs;
}

/* The frames over which Wine's unmanaged windows cannot be stacked below,
 * topmost first. */
static int Gather(Display* display, Window root, Area* areas) {
    if (!WindowManagerRuns(display, root)) return 0;
    Window rootAgain = None, parent = None, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootAgain, &parent, &children, &count)) return 0;
    int found = 0;
    for (unsigned int i = count; i > 0 && found < MaxCovers; --i) {
        const Window frame = children[i - 1];
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, frame, &attributes)) continue;
        if (attributes.map_state != IsViewable || attributes.class != InputOutput) continue;
        const Window client = ClientOf(display, frame, 3);
        if (client == None || IsDesktopWindow(display, client) || IsWineWindow(display, client)) continue;
        // Its moves, changes of size and unmapping are told from now on.
        XSelectInput(display, frame, StructureNotifyMask);
        const int border = attributes.border_width;
        areas[found].x = attributes.x;
        areas[found].y = attributes.y;
        areas[found].width = attributes.width + 2 * border;
        areas[found].height = attributes.height + 2 * border;
        ++found;
    }
    if (children) XFree(children);
    return found;
}

/* Writes the whole line; false once the program has closed the pipe. */
static int Tell(const Area* areas, int count) {
    char line[MaxCovers * 48 + 16];
    int length = snprintf(line, sizeof line, "%d", count);
    for (int i = 0; i < count; ++i) {
        length += snprintf(line + length, sizeof line - (size_t)length, " %d %d %d %d", areas[i].x, areas[i].y,
                           areas[i].width, areas[i].height);
    }
    line[length++] = '\n';
    for (int done = 0; done < length;) {
        const ssize_t written = write(STDOUT_FILENO, line + done, (size_t)(length - done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return 0;
        done += (int)written;
    }
    return 1;
}

/* Whether an event can change what is listed: any of a listed frame's, and
 * a change of the window manager's lists or of the manager itself. */
static int Matters(const XEvent* event) {
    switch (event->type) {
    case ConfigureNotify:
    case MapNotify:
    case UnmapNotify:
    case DestroyNotify:
    case ReparentNotify:
    case CirculateNotify: return 1;
    case PropertyNotify: {
        const Atom atom = event->xproperty.atom;
        return atom == netClientListStacking || atom == netClientList || atom == netSupportingWmCheck;
    }
    default: return 0;
    }
}

int main(void) {
    signal(SIGPIPE, SIG_IGN);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "scurrik-covers: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    wmState = XInternAtom(display, "WM_STATE", False);
    netWmWindowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    netWmWindowTypeDesktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    netClientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    netClientListStacking = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    netSupportingWmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);

    Area told[MaxCovers], now[MaxCovers];
    int toldCount = -1;
    int changed = 1;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            changed = changed || Matters(&event);
        }
        if (changed) {
            changed = 0;
            const int count = Gather(display, root, now);
            if (count != toldCount || memcmp(now, told, sizeof(Area) * (size_t)count) != 0) {
                if (!Tell(now, count)) break;
                memcpy(told, now, sizeof(Area) * (size_t)count);
                toldCount = count;
            }
            continue;  /* the questions may have brought events */
        }
        /* The pipe's end reports an error once the program has closed it. */
        struct pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waits[1].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        if (waits[0].revents & POLLIN) {
            /* Reads what arrived; XPending above hands it out. */
            if (XEventsQueued(display, QueuedAfterReading) == 0 && XPending(display) == 0) {
                XSync(display, False);
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
