// Watches an X server for top-level windows being mapped, as a user sees
// windows appear. A window manager frames each window it manages: the root
// window then sees the client window reparented into its frame and the frame
// mapped. Without a window manager the client window itself is mapped on the
// root. Either way one map on the root is one window on the screen.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace x_watch {

struct top_level_map {
    Window shown;   // the window mapped on the root: a frame, or the client itself
    Window client;  // the client window shown by it
    long pid;       // the client's _NET_WM_PID; -1 when it could not be read
};

// Opens its own connection to the server named by DISPLAY and watches the
// root window's children from then on.
class root_watch {
public:
    root_watch() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        // A window can be gone before it is asked for its owner: that is an
        // answer (pid -1), not a reason for Xlib to end the test.
        XSetErrorHandler(ignore_error);
        pid_atom_ = XInternAtom(display_, "_NET_WM_PID", False);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~root_watch() {
        if (display_) XCloseDisplay(display_);
    }
    root_watch(const root_watch&) = delete;
    root_watch& operator=(const root_watch&) = delete;

    bool ready() const { return display_ != nullptr; }

    // Takes the events that have arrived, waiting up to wait_ms for the first.
    void take_events(int wait_ms) {
        if (XPending(display_) == 0) {
            pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, wait_ms);
        }
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            take(event);
        }
    }

    // Every event the server sent before this call: a round trip, then the
    // events queued by it.
    void take_all_events() {
        XSync(display_, False);
        take_events(0);
    }

    // The windows mapped that belong to the process, or whose owner could not
    // be told (a window that went again at once).
    std::vector<top_level_map> maps_of(pid_t pid) const {
        std::vector<top_level_map> found;
        for (const top_level_map& map : maps_)
            if (map.pid == pid || map.pid == -1) found.push_back(map);
        return found;
    }

    std::string describe(const std::vector<top_level_map>& maps) const {
        std::string text;
        for (const top_level_map& map : maps)
            text += "mapped " + hex(map.shown) + " showing " + hex(map.client) + " of pid " +
                    std::to_string(map.pid) + "\n";
        return text;
    }

private:
    static int ignore_error(Display*, XErrorEvent*) { return 0; }

    static std::string hex(Window window) {
        char text[32];
        snprintf(text, sizeof text, "0x%lx", window);
        return text;
    }

    void take(const XEvent& event) {
        if (event.type == ReparentNotify && event.xreparent.parent != DefaultRootWindow(display_))
            client_of_frame_[event.xreparent.parent] = event.xreparent.window;
        if (event.type == MapNotify && !event.xmap.override_redirect) {
            Window shown = event.xmap.window;
            auto framed = client_of_frame_.find(shown);
            Window client = framed == client_of_frame_.end() ? shown : framed->second;
            maps_.push_back({shown, client, owner_of(client)});
        }
    }

    long owner_of(Window client) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display_, client, pid_atom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                               &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return pid;
    }

    Display* display_ = nullptr;
    Atom pid_atom_ = None;
    std::map<Window, Window> client_of_frame_;  // frame -> the client reparented into it
    std::vector<top_level_map> maps_;
};

}  // namespace x_watch
