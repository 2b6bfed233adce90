#pragma once
// The chart editor's program: one instance per user (lock and local-bus window "조직도
// 편집기"), the look, the chart window with the real message boxes, ASP_MANAGER_SHOW and
// ASP_MANAGER_EXIT from the server, and the exit code. Runs on the main thread, which becomes
// the GUI thread.

namespace orvane::manager {

// The whole program; the exit code.
int runManager(int argc, char** argv);

}  // namespace orvane::manager
