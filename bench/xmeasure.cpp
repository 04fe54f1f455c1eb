// Measures an editor from outside, as the X server sees it: how long from
// starting the process until its window is mapped with the wanted title,
// how much memory it and every process it started hold a while later, and
// how long from a key press (sent with XTest) until the window's pixels
// change. Nothing inside the program is timed.
//
//   xmeasure note mixed|digits BYTES
//       writes a note of that many bytes to standard output
//   xmeasure run [options] -- COMMAND...
//       --title REGEX     the window to wait for (its name, _NET_WM_NAME or WM_NAME)
//       --memory S        reads the resident memory S seconds after the window is up
//       --type KEY N W    after the window is up: Ctrl+End, then W + N presses of KEY
//                         (a key name such as x or 7); the first W are not reported
//       --every MS        a key every MS milliseconds (a fast typist) instead of
//                         each one once the window has stayed still for 250 ms
//       --timeout S       how long to wait for the window (default 120)
//
// `run` prints key=value lines: startup_ms, rss_kib (the process started),
// total_kib (it and every process it started, however far down), and for
// each measured key press keystroke_ms (the first change of the window's
// pixels that is wider than a caret) and final_ms (the last such change
// before the window stays still for 250 ms). It ends every process it
// started.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mixed_note.h"

namespace {

using orvel::bench::DigitNote;
using orvel::bench::MixedNote;

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "xmeasure: %s\n", why.c_str());
  std::exit(1);
}

// ---- processes -------------------------------------------------------------

std::map<pid_t, pid_t> ParentsOfAll() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = opendir("/proc");
  if (!proc) return parents;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The name in parentheses may hold spaces: the fields start after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    parents[pid] = parent;
  }
  closedir(proc);
  return parents;
}

// Every process below this one. This process is a subreaper, so a process
// that its parent left (a daemon's double fork) is still below it.
std::vector<pid_t> Descendants() {
  const auto parents = ParentsOfAll();
  std::set<pid_t> below{getpid()};
  bool grew = true;
  while (grew) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      if (below.count(parent) && !below.count(pid)) {
        below.insert(pid);
        grew = true;
      }
    }
  }
  below.erase(getpid());
  return {below.begin(), below.end()};
}

long ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

void ReapExited() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// Asks every process started to end, and makes it after a few seconds.
void EndAllStarted() {
  for (const pid_t pid : Descendants()) kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    ReapExited();
    if (Descendants().empty()) return;
    usleep(20'000);
  }
  for (const pid_t pid : Descendants()) kill(pid, SIGKILL);
  while (!Descendants().empty()) {
    ReapExited();
    usleep(20'000);
  }
}

// ---- the display -----------------------------------------------------------

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go

struct Options {
  std::optional<std::regex> title;
  double memoryAfter = -1;
  std::string key;
  int presses = 0, warmUp = 0;
  int every = 0;  // milliseconds between keys; 0: once the window is still
  double timeout = 120;
  std::vector<char*> command;
};

class Watcher {
 public:
  explicit Watcher(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XSelectInput(display_, root_, SubstructureNotifyMask);
    int error = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) Die("the display has no DAMAGE extension");
    int major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &error, &error, &major, &minor)) Die("the display has no XTEST extension");
    netName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    netActive_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    XSync(display_, False);
  }

  // Waits until a window of the title is viewable; None at the deadline.
  Window WaitForWindow(const std::regex& title, Clock::time_point deadline) {
    for (;;) {
      for (const Window candidate : candidates_) {
        if (Viewable(candidate) && std::regex_search(Name(candidate), title)) return candidate;
      }
      if (!NextEvent(deadline)) return None;
    }
  }

  // Handles one event, or returns false at the deadline.
  bool NextEvent(Clock::time_point deadline) {
    while (!XPending(display_)) {
      const double left = MillisecondsBetween(Clock::now(), deadline);
      if (left <= 0) return false;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left) + 1);
      ReapExited();
    }
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != damageEvent_ + XDamageNotify) {
      Handle(event);
      return true;
    }
    // A paint that draws glyph by glyph straight onto the window (Wine's)
    // comes as thousands of small rectangles: those already queued are
    // looked at as one, so that reading the pixels back does not hold up
    // the measurement more than the program does.
    XRectangle area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
    while (XPending(display_)) {
      XEvent next;
      XPeekEvent(display_, &next);
      if (next.type != damageEvent_ + XDamageNotify) break;
      XNextEvent(display_, &next);
      area = Union(area, reinterpret_cast<const XDamageNotifyEvent&>(next).area);
    }
    if (onDamage) onDamage(area);
    return true;
  }

  static XRectangle Union(const XRectangle& a, const XRectangle& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {static_cast<short>(left), static_cast<short>(top), static_cast<unsigned short>(right - left),
            static_cast<unsigned short>(bottom - top)};
  }

  void Handle(const XEvent& event) {
    switch (event.type) {
      case CreateNotify:
        if (event.xcreatewindow.parent == root_) Track(event.xcreatewindow.window);
        break;
      case ReparentNotify:
        // The window manager's frame: its map makes the client viewable.
        if (candidates_.count(event.xreparent.window)) {
          XSelectInput(display_, event.xreparent.parent, StructureNotifyMask);
        }
        break;
      default:
        if (event.type == damageEvent_ + XDamageNotify) {
          const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
          if (onDamage) onDamage(damage.area);
        }
        break;
    }
  }

  // The window under watch for changes of its pixels.
  void WatchPixels(Window window) {
    watched_ = window;
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    TakeBaseline({0, 0, static_cast<unsigned short>(width_), static_cast<unsigned short>(height_)});
  }

  // The rectangle's pixels as they are now become the ones to compare with.
  // True when the change from before is wider than a caret: the blink of a
  // caret (one or two columns) is no response to a key.
  bool TakeBaseline(XRectangle area) {
    const int x0 = std::max(0, static_cast<int>(area.x)), y0 = std::max(0, static_cast<int>(area.y));
    const int x1 = std::min(width_, area.x + area.width), y1 = std::min(height_, area.y + area.height);
    if (x1 <= x0 || y1 <= y0) return false;
    if (baseline_.size() != static_cast<std::size_t>(width_) * height_) baseline_.assign(static_cast<std::size_t>(width_) * height_, 0);
    XImage* image = XGetImage(display_, watched_, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    int left = x1, right = x0 - 1;
    // 32 bits a pixel (the usual depth 24): read straight from the image.
    const bool direct = image->bits_per_pixel == 32;
    for (int y = y0; y < y1; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::size_t>(y - y0) * image->bytes_per_line);
      for (int x = x0; x < x1; ++x) {
        const unsigned long pixel = direct ? (row[x - x0] & 0xFFFFFFu) : XGetPixel(image, x - x0, y - y0);
        unsigned long& before = baseline_[static_cast<std::size_t>(y) * width_ + x];
        if (pixel != before) {
          left = std::min(left, x);
          right = std::max(right, x);
          before = pixel;
        }
      }
    }
    XDestroyImage(image);
    if (std::getenv("XMEASURE_TRACE") && right >= left) {
      std::fprintf(stderr, "change x %d..%d in damage %d,%d %dx%d\n", left, right, area.x, area.y, area.width, area.height);
    }
    return right - left + 1 >= 3;
  }

  void Activate(Window window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = netActive_;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;  // from a pager: the window manager obeys at once
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
  }

  void Key(const char* name, bool down) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    if (code == 0) Die(std::string("no key ") + name);
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  }
  void Press(const char* name) {
    Key(name, true);
    Key(name, false);
    XFlush(display_);
  }

  std::function<void(const XRectangle&)> onDamage;
  Display* display() { return display_; }

 private:
  void Track(Window window) {
    candidates_.insert(window);
    XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  std::string Name(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display_, window, netName_, 0, 1024, False, utf8_, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      name.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    if (name.empty()) {
      char* plain = nullptr;
      if (XFetchName(display_, window, &plain) && plain) {
        name = plain;
        XFree(plain);
      }
    }
    return name;
  }

  Display* display_;
  Window root_;
  int damageEvent_ = 0;
  Atom netName_, utf8_, netActive_;
  std::set<Window> candidates_;
  Window watched_ = None;
  int width_ = 0, height_ = 0;
  std::vector<unsigned long> baseline_;
};

// Waits until nothing but a caret has changed for `quiet`.
void Settle(Watcher& watcher, std::chrono::milliseconds quiet, Clock::time_point deadline) {
  auto last = Clock::now();
  watcher.onDamage = [&](const XRectangle& area) {
    if (watcher.TakeBaseline(area)) last = Clock::now();
  };
  while (Clock::now() - last < quiet && Clock::now() < deadline) {
    watcher.NextEvent(std::min(deadline, last + quiet));
  }
}

int Run(const Options& options) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) Die("no display");
  XSetErrorHandler(&IgnoreErrors);
  Watcher watcher(display);
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  const auto started = Clock::now();
  const pid_t child = fork();
  if (child < 0) Die("fork failed");
  if (child == 0) {
    close(ConnectionNumber(display));
    setpgid(0, 0);
    execvp(options.command[0], options.command.data());
    std::perror(options.command[0]);
    _exit(127);
  }

  const Window window =
      watcher.WaitForWindow(*options.title, started + std::chrono::milliseconds(static_cast<long>(options.timeout * 1000)));
  const auto mapped = Clock::now();
  if (window == None) {
    std::printf("error=no window matched within %.0f s\n", options.timeout);
    EndAllStarted();
    return 1;
  }
  std::printf("startup_ms=%.1f\n", MillisecondsBetween(started, mapped));
  std::fflush(stdout);

  if (options.memoryAfter >= 0) {
    const auto until = mapped + std::chrono::milliseconds(static_cast<long>(options.memoryAfter * 1000));
    while (watcher.NextEvent(until)) {
    }
    long total = 0;
    for (const pid_t pid : Descendants()) total += ResidentKib(pid);
    std::printf("rss_kib=%ld\ntotal_kib=%ld\n", ResidentKib(child), total);
    std::fflush(stdout);
  }

  if (options.presses > 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(300);
    watcher.WatchPixels(window);
    Settle(watcher, std::chrono::milliseconds(800), deadline);
    watcher.Activate(window);
    Settle(watcher, std::chrono::milliseconds(500), deadline);
    watcher.Key("Control_L", true);
    watcher.Press("End");
    watcher.Key("Control_L", false);
    XFlush(display);
    Settle(watcher, std::chrono::milliseconds(500), deadline);
    for (int k = 0; k < options.warmUp + options.presses; ++k) {
      // The first change of the window's pixels after the key, and the last
      // one before they stay as they are for a while: a program that paints
      // the character and then draws over it is done at the last.
      std::optional<Clock::time_point> first, last;
      // The time is when the change was reported, not after its pixels
      // were read back and compared.
      watcher.onDamage = [&](const XRectangle& area) {
        const auto reported = Clock::now();
        if (!watcher.TakeBaseline(area)) return;
        last = reported;
        if (!first) first = last;
      };
      const auto pressed = Clock::now();
      watcher.Press(options.key.c_str());
      const auto giveUp = pressed + std::chrono::seconds(5);
      while (!first && watcher.NextEvent(giveUp)) {
      }
      if (!first) {
        std::printf("error=no change of the window after a key press\n");
        EndAllStarted();
        return 1;
      }
      if (options.every > 0) {
        // The next key comes when it is due, whatever the window still does.
        const auto next = pressed + std::chrono::milliseconds(options.every);
        while (watcher.NextEvent(next)) {
        }
      } else {
        while (watcher.NextEvent(std::min(*last + std::chrono::milliseconds(250), pressed + std::chrono::seconds(2)))) {
        }
      }
      if (k >= options.warmUp) {
        std::printf("keystroke_ms=%.2f\nfinal_ms=%.2f\n", MillisecondsBetween(pressed, *first),
                    MillisecondsBetween(pressed, *last));
      }
      std::fflush(stdout);
    }
  }

  EndAllStarted();
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "note") {
    const std::size_t bytes = std::stoul(args[2]);
    const std::string note = args[1] == "digits" ? DigitNote(bytes) : MixedNote(bytes);
    std::fwrite(note.data(), 1, note.size(), stdout);
    return 0;
  }
  if (args.empty() || args[0] != "run") Die("usage: xmeasure note mixed|digits BYTES | run [options] -- COMMAND...");
  Options options;
  std::size_t k = 1;
  for (; k < args.size() && args[k] != "--"; ++k) {
    if (args[k] == "--title" && k + 1 < args.size()) {
      options.title = std::regex(args[++k]);
    } else if (args[k] == "--memory" && k + 1 < args.size()) {
      options.memoryAfter = std::stod(args[++k]);
    } else if (args[k] == "--type" && k + 3 < args.size()) {
      options.key = args[++k];
      options.presses = std::stoi(args[++k]);
      options.warmUp = std::stoi(args[++k]);
    } else if (args[k] == "--every" && k + 1 < args.size()) {
      options.every = std::stoi(args[++k]);
    } else if (args[k] == "--timeout" && k + 1 < args.size()) {
      options.timeout = std::stod(args[++k]);
    } else {
      Die("unknown option " + args[k]);
    }
  }
  if (!options.title || k + 1 >= args.size()) Die("run needs --title and a command after --");
  for (++k; k < args.size(); ++k) options.command.push_back(argv[k + 1]);
  options.command.push_back(nullptr);
  signal(SIGPIPE, SIG_IGN);
  return Run(options);
}
