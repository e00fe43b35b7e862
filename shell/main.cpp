/*
 * Starts the program by passing its arguments to the Linux run_app and exiting with its result.
 */
#include "shell/platform/linux/run_app.h"

int main(int argc, char** argv) { return velinto::platform::run_app(argc, argv); }
