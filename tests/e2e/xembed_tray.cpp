// A stand-in XEmbed system tray for the tray tests: takes the _NET_SYSTEM_TRAY_S<n> selection
// of the default screen, announces itself, docks every icon that asks (reparented into its
// own mapped window, each 32 × 32, side by side) and prints "dock <window id>" per icon. Ends
// when the display goes, or on SIGTERM.

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Opcode values carried in data.l[1]: the dock request sent by an icon and the embedded notice
// sent back to it.
constexpr long kRequestDock = 0;
constexpr long kEmbeddedNotify = 0;
constexpr int kIconSize = 32;

}  // namespace

int main() {
    // The default action for SIGTERM ends the process at once, which is the only way out of the
    // endless event loop apart from losing the display.
    std::signal(SIGTERM, SIG_DFL);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    // Eight icons wide and one icon tall.
    const Window tray =
        XCreateSimpleWindow(display, root, 0, 0, 8 * kIconSize, kIconSize, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XMapRaised(display, tray);

    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom manager = XInternAtom(display, "MANAGER", False);
    const Atom xembed = XInternAtom(display, "_XEMBED", False);
    XSetSelectionOwner(display, selection, tray, CurrentTime);
    // XSetSelectionOwner reports no failure, so ownership is read back; if another tray holds the
    // selection, the program exits with 1.
    if (XGetSelectionOwner(display, selection) != tray) {
        std::fprintf(stderr, "the tray selection is taken\n");
        return 1;
    }
    // A MANAGER message on the root window carrying the time, the selection atom and the owner
    // window. It is sent with StructureNotifyMask so clients watching the root window learn that a
    // tray exists.
    XEvent announce{};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = manager;
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection);
    announce.xclient.data.l[2] = static_cast<long>(tray);
    XSendEvent(display, root, False, StructureNotifyMask, &announce);
    XFlush(display);
    std::printf("owner %s 0x%lx\n", name.c_str(), tray);
    std::fflush(stdout);

    int docked = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // Everything except a dock request is ignored, including the other tray opcodes.
        if (event.type != ClientMessage || event.xclient.message_type != opcode ||
            event.xclient.data.l[1] != kRequestDock) {
            continue;
        }
        const auto icon = static_cast<Window>(event.xclient.data.l[2]);
        // Icons are laid left to right by count, so the third icon (docked = 2) goes to x = 64.
        XReparentWindow(display, icon, tray, docked * kIconSize, 0);
        XResizeWindow(display, icon, kIconSize, kIconSize);
        XMapRaised(display, icon);
        XEvent notify{};
        notify.xclient.type = ClientMessage;
        notify.xclient.window = icon;
        notify.xclient.message_type = xembed;
        notify.xclient.format = 32;
        notify.xclient.data.l[0] = CurrentTime;
        notify.xclient.data.l[1] = kEmbeddedNotify;
        // data.l[3] names the embedding window, while l[2] stays 0 from the zero initialisation.
        notify.xclient.data.l[3] = static_cast<long>(tray);
        notify.xclient.data.l[4] = 0;
        XSendEvent(display, icon, False, NoEventMask, &notify);
        XFlush(display);
        ++docked;
        std::printf("dock 0x%lx\n", icon);
        // The loop has no exit path: when the display connection is lost, Xlib's default I/O error
        // handler ends the process.
        std::fflush(stdout);
    }
}
