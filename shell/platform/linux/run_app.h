// The program's start-up entry on Linux (GTK and WebKitGTK).
#pragma once

namespace velinto::platform {

// Runs start-up and then the event loop; returns the process exit code when the loop ends.
int run_app(int argc, char** argv);

}  // namespace velinto::platform
