#pragma once

#include "app/ControlServer.h"
#include "app/TimedMainLoop.h"
#include "appmodel/AppModel.h"

namespace nimbra::app {

// The control requests measuring tools drive the program with
// (NIMBRA_REPORT_CONTROLS=1 only):
//   mode [stationary|compatibility]  switches the backdrop's mode; replies
//                                    with the mode in force
//   lock WINDOW                      locks the window with that number, as
//                                    picking it in the panel does
//   timing                           "slowest-task-us N (NAME) p99-us P tasks
//                                    M; NAME LONGEST/COUNT, ...": the longest
//                                    single task of the main loop and its
//                                    kind, the 99th percentile, and every
//                                    kind of task, since the last timing
//                                    request, which starts afresh
// The desktop program adds
//   restart                          ends as Quit does and starts again with
//                                    the same options, as "Restart Now"
//                                    after an update does
//   desktop-requests                 "window-list-reads N": how often the
//                                    desktop's window list was asked for,
//                                    where it is read by request (sway,
//                                    Hyprland)
//   cutout                           "cutout T N x,y,w,h ...": when the last
//                                    changed cut-out reached the desktop
//                                    (steady clock, microseconds), how many
//                                    changes so far, its holes (Wayland
//                                    panels; "cutout unknown" elsewhere)
void addDiagnosticControls(ControlHandlers& handlers, AppModel& model, TimedMainLoop& loop);

}  // namespace nimbra::app
