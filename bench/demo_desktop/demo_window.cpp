// The demonstration's desktop (scripts/demo-session): sample windows that
// show a picture, so that the backdrop has something to soften, and the
// wallpaper behind them.
//
//   demo_window --wallpaper FILE.png
//       sets FILE as the root window's background (and _XROOTPMAP_ID, which
//       compositors paint the desktop from); it holds the picture until its
//       standard input is closed.
//   demo_window --image FILE.png --title T --class C --geometry WxH+X+Y
//       a window showing FILE (scaled to the window), with the title, class
//       and process id a desktop application has; it lives until its
//       standard input is closed.

#include <cairo-xcb.h>
#include <cairo.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exactly one of wallpaper and image must be set; main checks this. Geometry defaults to 640x480
// at 0,0.
struct Options {
  std::string wallpaper;
  std::string image;
  std::string title = "Sample";
  std::string className = "sample";
  int width = 640, height = 480, x = 0, y = 0;
};

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "demo_window: %s\n", what);
  std::exit(1);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options come in pairs, so a flag given as the last argument exits.
    if (i + 1 >= argc) die("every option takes a value");
    const char* v = argv[++i];
    if (a == "--wallpaper") {
      o.wallpaper = v;
    } else if (a == "--image") {
      o.image = v;
    } else if (a == "--title") {
      o.title = v;
    } else if (a == "--class") {
      o.className = v;
    } else if (a == "--geometry") {
      // "800x600+40+30" gives width 800, height 600, x 40, y 30. Only the plus form parses, so
      // "800x600-10+0" fails.
      if (std::sscanf(v, "%dx%d+%d+%d", &o.width, &o.height, &o.x, &o.y) != 4) die("bad geometry");
    } else {
      die("unknown option");
    }
  }
  return o;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// Finds the root visual's description, which cairo needs to read the window's pixels; it returns
// null if no depth lists it.
xcb_visualtype_t* visualOf(xcb_screen_t* screen) {
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual) return v.data;
    }
  }
  return nullptr;
}

cairo_surface_t* loadPicture(const std::string& path) {
  // cairo returns an error surface rather than null, hence the status check.
  cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) die("cannot read the picture");
  return picture;
}

// Draws `picture` scaled over the whole of `target`.
void paintScaled(cairo_surface_t* target, cairo_surface_t* picture, int width, int height) {
  cairo_t* cr = cairo_create(target);
  // The picture is stretched, not kept to shape: a 1920x1080 picture in 640x480 scales by 1/3
  // across and 4/9 down.
  cairo_scale(cr, double(width) / cairo_image_surface_get_width(picture),
              double(height) / cairo_image_surface_get_height(picture));
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Pushes cairo's pending drawing into the connection before the caller flushes it.
  cairo_surface_flush(target);
}

// Serves the connection's events until standard input closes (or the
// connection breaks).
template <typename OnEvent>
void waitForEndOfInput(xcb_connection_t* c, OnEvent onEvent) {
  pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      onEvent(e);
      std::free(e);
      // The flush after each event lets the handler's drawing reach the server before the loop
      // blocks in poll.
      xcb_flush(c);
    }
    if (xcb_connection_has_error(c)) return;
    // A failed poll, such as one interrupted by a signal, simply retries.
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) {
      char buffer[64];
      // Input is read and discarded; only end of file or a read error ends the wait.
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
    }
  }
}

int setWallpaper(xcb_connection_t* c, xcb_screen_t* screen, const std::string& path) {
  cairo_surface_t* picture = loadPicture(path);
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  // The pixmap matches the root's depth and the full screen size, so it can serve as the root
  // background.
  xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                    screen->height_in_pixels);
  cairo_surface_t* surface = cairo_xcb_surface_create(c, pixmap, visualOf(screen),
                                                      screen->width_in_pixels,
                                                      screen->height_in_pixels);
  paintScaled(surface, picture, screen->width_in_pixels, screen->height_in_pixels);
  cairo_surface_destroy(surface);
  // Only the cairo surfaces go here; the pixmap stays with the connection.
  cairo_surface_destroy(picture);
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
  // The same pixmap id goes under both names, so a compositor reading either finds the picture.
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, name), XCB_ATOM_PIXMAP,
                        32, 1, &pixmap);
  }
  // A width and height of 0 clear the whole root, so the new background shows at once.
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
  xcb_flush(c);
  // Compositors read the picture through its id, which lives as long as
  // this connection.
  waitForEndOfInput(c, [](xcb_generic_event_t*) {});
  // Disconnecting frees the pixmap, which takes the wallpaper away with it.
  xcb_disconnect(c);
  return 0;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                      static_cast<std::uint32_t>(text.size()), text.data());
}

int showWindow(xcb_connection_t* c, xcb_screen_t* screen, const Options& o) {
  cairo_surface_t* picture = loadPicture(o.image);
  const xcb_window_t w = xcb_generate_id(c);
  // Values follow the mask's bit order: back pixel, then event mask.
  const std::uint32_t values[] = {screen->white_pixel,
                                  XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(o.x),
                    static_cast<std::int16_t>(o.y), static_cast<std::uint16_t>(o.width),
                    static_cast<std::uint16_t>(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  setText(c, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), o.title);
  setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, o.title);
  // Instance and class are the same name, with explicit NULs counted in the string's size;
  // "sample" gives 14 bytes.
  const std::string wmClass = o.className + '\0' + o.className + '\0';
  setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
  const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                      1, &pid);
  // Where it asks to be, as a program that remembers its place does
  // (WM_NORMAL_HINTS: user-given position and size).
  std::uint32_t sized[18] = {};
  // Words 1 to 4 carry the position and size these flags refer to; the other thirteen stay zero.
  sized[0] = 1u | 2u;
  sized[1] = static_cast<std::uint32_t>(o.x);
  sized[2] = static_cast<std::uint32_t>(o.y);
  sized[3] = static_cast<std::uint32_t>(o.width);
  sized[4] = static_cast<std::uint32_t>(o.height);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, 18, sized);
  xcb_map_window(c, w);
  xcb_flush(c);

  // Kept up to date from ConfigureNotify, so each Expose paints at the window's current size.
  int width = o.width, height = o.height;
  cairo_surface_t* surface = cairo_xcb_surface_create(c, w, visualOf(screen), width, height);
  waitForEndOfInput(c, [&](xcb_generic_event_t* e) {
    const auto type = e->response_type & 0x7f;
    if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* cfg = reinterpret_cast<xcb_configure_notify_event_t*>(e);
      width = cfg->width;
      height = cfg->height;
      // An xcb surface does not follow the window's size, so cairo is told it explicitly.
      cairo_xcb_surface_set_size(surface, width, height);
    }
    // Every Expose, even a partial one, repaints the whole picture.
    if (type == XCB_EXPOSE) paintScaled(surface, picture, width, height);
  });
  cairo_surface_destroy(surface);
  cairo_surface_destroy(picture);
  xcb_disconnect(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  // The check passes only when exactly one of the two modes is chosen.
  if (o.wallpaper.empty() == o.image.empty()) die("either --wallpaper or --image");
  // A null display name means the DISPLAY environment variable is used.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) die("cannot open the display");
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // Either path runs until standard input closes.
  return o.wallpaper.empty() ? showWindow(c, screen, o) : setWallpaper(c, screen, o.wallpaper);
}
