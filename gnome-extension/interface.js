// The D-Bus interface the program talks to. Windows are (id, title, pid,
// wm_class, app id, x, y, width, height, minimised), listed bottom to top.
export const OBJECT_PATH = '/com/brisval/Nimbra';
export const INTERFACE_NAME = 'com.brisval.Nimbra.Shell1';

export const INTERFACE_XML = `
<node>
  <interface name="${INTERFACE_NAME}">
    <!-- Makes the calling connection the one this extension answers. -->
    <method name="Register">
      <arg type="u" direction="out" name="version"/>
    </method>
    <method name="GetWindows">
      <arg type="a(tsussiiiib)" direction="out" name="windows"/>
      <arg type="t" direction="out" name="focus"/>
    </method>
    <!-- The monitors, the primary first: frame and work area (without the top bar). -->
    <method name="GetMonitors">
      <arg type="a(iiiiiiii)" direction="out" name="monitors"/>
    </method>
    <method name="Activate">
      <arg type="t" direction="in" name="window"/>
    </method>
    <!-- mode: "stationary" or "compatibility"; cutouts: more rectangles kept
         clear, relative to the window's frame; with window 0 (compatibility
         only) the holes are exactly the cutouts, in stage coordinates. -->
    <method name="ShowBackdrop">
      <arg type="t" direction="in" name="window"/>
      <arg type="s" direction="in" name="mode"/>
      <arg type="a{sv}" direction="in" name="style"/>
      <arg type="a(iiii)" direction="in" name="cutouts"/>
    </method>
    <method name="RestyleBackdrop">
      <arg type="a{sv}" direction="in" name="style"/>
    </method>
    <method name="HideBackdrop"/>
    <!-- The shortcut's accelerators ("<Control><Alt><Super>f"); none: no shortcut. -->
    <method name="SetShortcut">
      <arg type="as" direction="in" name="accelerators"/>
    </method>
    <method name="SetPanelButton">
      <arg type="b" direction="in" name="visible"/>
    </method>
    <!-- The program's own windows, found by title among its process's
         windows: moved to (x, y) in stage coordinates and activated; a
         frameless one (the panel) kept above the others. -->
    <method name="PlaceWindow">
      <arg type="s" direction="in" name="title"/>
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="b" direction="in" name="frameless"/>
    </method>
    <method name="RaiseWindow">
      <arg type="s" direction="in" name="title"/>
    </method>
    <!-- Where the top-bar button is, for checks; all zero while hidden. -->
    <method name="DescribePanelButton">
      <arg type="b" direction="out" name="visible"/>
      <arg type="(iiii)" direction="out" name="button"/>
    </method>
    <!-- What the shell shows, for checks: the window group bottom to top
         ("window:ID", "backdrop", "other") and the hole's rectangles. -->
    <method name="DescribeBackdrop">
      <arg type="s" direction="out" name="mode"/>
      <arg type="as" direction="out" name="stacking"/>
      <arg type="a(iiii)" direction="out" name="covered"/>
    </method>
    <!-- what: 1 windows came, went or changed title or state, 2 restacked,
         4 moved or resized, 8 focus, 16 monitors; sent once per frame at most. -->
    <signal name="WindowsChanged">
      <arg type="u" name="what"/>
      <arg type="a(tsussiiiib)" name="windows"/>
      <arg type="t" name="focus"/>
    </signal>
    <signal name="ShortcutPressed"/>
    <!-- The extension is being switched off: everything it showed is gone. -->
    <signal name="Released"/>
    <!-- Where the top-bar button is, for the panel to open below it. -->
    <signal name="PanelRequested">
      <arg type="i" name="x"/>
      <arg type="i" name="y"/>
      <arg type="i" name="width"/>
      <arg type="i" name="height"/>
    </signal>
  </interface>
</node>`;

export const CHANGED = Object.freeze({windows: 1, stacking: 2, geometry: 4, focus: 8, monitors: 16});
